#pragma once

#include <QComboBox>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <functional>

class QLineEdit;
class TDataSet;

// A third party picked on a document header by its code or by its name: two edits side by side over the
// parties the operator may choose. A code typed (letter case ignored) fills the name; the start of a name
// fills the code and the whole name (the first in name order). What matches no party is refused with a
// French message and the edits show the choice again; Chosen follows every accepted change.
class TThirdPartyPicker : public QWidget
{
    Q_OBJECT
public:
    struct Party {
        int Code = 0;
        QString Principal;
        QString Name;
    };

    // CodeName and NameName name the two edits; Unknown is the refusal of what matches no party.
    TThirdPartyPicker(QWidget *Parent, const QString &CodeName, const QString &NameName,
                      const QString &Unknown);

    QLineEdit *CodeEdit = nullptr;
    QLineEdit *NameEdit = nullptr;

    void SetParties(QVector<Party> Parties);
    // The rows of List (CODE, PRINCIPAL, RSOUNOM), as read now.
    void SetParties(TDataSet *List);
    // The rows of a statement reading CODE, PRINCIPAL and RSOUNOM.
    void SetParties(const QString &Sql);
    // The names of the parties offered, in name order.
    QStringList Names() const;
    // What matches no party is looked for again once Reload has read the list anew (parties
    // created since the window opened); when still nothing matches, Explain (when set and not
    // empty) says why instead of the plain refusal.
    std::function<void()> Reload;
    std::function<QString(const QString &Typed)> Explain;
    // The party chosen, 0 for none.
    int Value() const { return m_value; }
    // Shows Code as the choice, even a party the list leaves out (its code and name are read then), so that
    // a document keeps it.
    void Show(int Code);

signals:
    void Chosen();

private:
    void codeTyped();
    void nameTyped();
    // Text typed where Shown stood: the first party Matches takes it, nothing when empty, else a refusal.
    void typed(const QString &Text, const QString &Shown,
               const std::function<bool(const Party &, const QString &)> &Matches);
    void choose(const Party &P);
    void showChoice();

    QVector<Party> m_parties;
    QString m_unknown;
    int m_value = 0;
    Party m_shown;
};

// A supplier chosen in one list that also takes what is typed: a code (letter case ignored), a
// whole name or the start of one (the first in name order), taken with Enter or on leaving the
// list, as a click on a name of the list dropped down is. What names no supplier is refused in
// French and the list shows its choice again. Every choice is announced by activated().
class TPartyCombo : public QComboBox
{
    Q_OBJECT
public:
    TPartyCombo(QWidget *Parent, const QString &Name, const QString &Unknown);
    // An empty first item (no party), then the rows of a statement reading CODE, PRINCIPAL and
    // RSOUNOM, in name order; the code as item data.
    void Fill(const QString &Sql);
    // The party chosen, 0 for none.
    int Value() const { return currentData().toInt(); }

private:
    void typed();
    QVector<TThirdPartyPicker::Party> m_parties;
    QString m_unknown;
};
