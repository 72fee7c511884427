/*
 * Turns typed text into a party of a list held in memory, once with two edits side by side and
 * once with an editable combo box. Both read statements through the same helper and sort by name
 * without letter case, so the first match on the start of a name is also the first in name order.
 * When an edit is finished its text is matched; a match becomes the choice and is announced, while
 * a failed one puts the previous choice back on screen and throws.
 */
#include "purchasing/imports/ThirdPartyPicker.h"

#include "core/datamodule/TDM.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/data/DataSet.h"
#include "platform/data/SqlDataSet.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace
{
// Takes the columns by position (code, principal, name), whatever the statement calls them. A
// failed statement throws before anything is returned, so the caller's earlier list stays as it
// was.
QVector<TThirdPartyPicker::Party> ReadParties(const QString &Sql)
{
    QVector<TThirdPartyPicker::Party> parties;
    QSqlQuery q(ConnectionByName(TDM::SQLConName));
    q.setForwardOnly(true);
    if (!q.exec(Sql))
        throw Exception(q.lastError().text());
    while (q.next())
        parties.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    return parties;
}
} // namespace

TThirdPartyPicker::TThirdPartyPicker(QWidget *Parent, const QString &CodeName, const QString &NameName,
                                     const QString &Unknown)
    : QWidget(Parent), m_unknown(Unknown)
{
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    CodeEdit = new QLineEdit(this);
    CodeEdit->setObjectName(CodeName);
    CodeEdit->setMaximumWidth(110);
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName(NameName);
    NameEdit->setMinimumWidth(200);
    l->addWidget(CodeEdit);
    l->addWidget(NameEdit, 1);
    // Enter or leaving the edit takes what was typed; an edit left as it shows changes nothing
    connect(CodeEdit, &QLineEdit::editingFinished, this, GuardSlot([this] { codeTyped(); }));
    connect(NameEdit, &QLineEdit::editingFinished, this, GuardSlot([this] { nameTyped(); }));
}

void TThirdPartyPicker::SetParties(QVector<Party> Parties)
{
    // The sort is stable: parties of the same name keep the order they came in, which settles
    // which one a typed name takes.
    std::stable_sort(Parties.begin(), Parties.end(), [](const Party &a, const Party &b) {
        return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
    });
    // Only the list changes here. The choice and the edits stay, even when the new list no longer
    // holds the party chosen.
    m_parties = std::move(Parties);
}

void TThirdPartyPicker::SetParties(TDataSet *List)
{
    QVector<Party> parties;
    // A null or closed List empties the choice of parties instead of failing. The loop moves the
    // cursor of List and leaves it at the end.
    if (List && List->Active())
        for (List->First(); !List->Eof(); List->Next())
            parties.push_back({List->FieldByName(QStringLiteral("CODE"))->AsInteger(),
                               List->FieldByName(QStringLiteral("PRINCIPAL"))->AsString(),
                               List->FieldByName(QStringLiteral("RSOUNOM"))->AsString()});
    SetParties(std::move(parties));
}

void TThirdPartyPicker::SetParties(const QString &Sql)
{
    SetParties(ReadParties(Sql));
}

// Sets the choice without emitting Chosen. Value() returns Code even when no party is found for
// it; the edits are then blank.
void TThirdPartyPicker::Show(int Code)
{
    m_value = Code;
    m_shown = Party{Code, QString(), QString()};
    if (Code != 0) {
        const auto it = std::find_if(m_parties.cbegin(), m_parties.cend(),
                                     [Code](const Party &p) { return p.Code == Code; });
        if (it != m_parties.cend()) {
            m_shown = *it;
        } else {
            QSqlQuery q(ConnectionByName(TDM::SQLConName));
            q.prepare(QStringLiteral("SELECT PRINCIPAL, RSOUNOM FROM CLIENTS WHERE CODE=?"));
            q.addBindValue(Code);
            if (q.exec() && q.next())
                m_shown = Party{Code, q.value(0).toString(), q.value(1).toString()};
        }
    }
    showChoice();
}

void TThirdPartyPicker::showChoice()
{
    CodeEdit->setText(m_shown.Principal);
    NameEdit->setText(m_shown.Name);
    CodeEdit->setModified(false);
    NameEdit->setModified(false);
}

// The value, the shown party and both edits are set before Chosen goes out, so a slot already
// reads the new choice. Taking the same party again, as by typing its code in other letter case,
// rewrites the edits but emits nothing.
void TThirdPartyPicker::choose(const Party &P)
{
    const bool changed = P.Code != m_value;
    m_value = P.Code;
    m_shown = P;
    showChoice();
    if (changed)
        emit Chosen();
}

void TThirdPartyPicker::codeTyped()
{
    // a party's whole name typed where its code goes names it as surely as its code: taken
    // when no party has that text for code
    typed(CodeEdit->text().trimmed(), m_shown.Principal.trimmed(),
          [this](const Party &P, const QString &Text) {
              if (P.Principal.trimmed().compare(Text, Qt::CaseInsensitive) == 0)
                  return true;
              // Looks through the whole list before a name is accepted. With one party named
              // MARTIN and another whose code is MARTIN, typing MARTIN takes the second, wherever
              // the two stand in the list.
              const bool aCode = std::any_of(m_parties.cbegin(), m_parties.cend(), [&Text](const Party &Q) {
                  return Q.Principal.trimmed().compare(Text, Qt::CaseInsensitive) == 0;
              });
              return !aCode && P.Name.trimmed().compare(Text, Qt::CaseInsensitive) == 0;
          });
}

void TThirdPartyPicker::nameTyped()
{
    // The start is enough here: "du" takes DUBOIS before DUPONT, as the list is in name order.
    typed(NameEdit->text().trimmed(), m_shown.Name.trimmed(),
          [](const Party &P, const QString &Text) { return P.Name.startsWith(Text, Qt::CaseInsensitive); });
}

void TThirdPartyPicker::typed(const QString &Text, const QString &Shown,
                              const std::function<bool(const Party &, const QString &)> &Matches)
{
    // Merely passing through an edit ends here. Without this test, a party shown by Show() but
    // left out of the list would be refused as soon as the operator left its edit.
    if (Text == Shown)
        return;
    // Emptying either edit clears both, since the default party has code 0 and blank texts.
    if (Text.isEmpty()) {
        choose(Party());
        return;
    }
    // Reads m_parties at each call, so the second try sees the list that Reload has put in place
    // through SetParties().
    const auto take = [&] {
        for (const Party &p : std::as_const(m_parties))
            if (Matches(p, Text)) {
                choose(p);
                return true;
            }
        return false;
    };
    if (take())
        return;
    if (Reload) {
        Reload();
        if (take())
            return;
    }
    // The edits are put back before the throw: their text then equals what is shown, and a further
    // editingFinished, such as when the focus moves to a message, does not refuse it twice.
    showChoice();
    const QString why = Explain ? Explain(Text) : QString();
    throw Exception(why.isEmpty() ? m_unknown : why);
}

QStringList TThirdPartyPicker::Names() const
{
    QStringList names;
    for (const Party &p : m_parties)
        names << p.Name;
    return names;
}

TPartyCombo::TPartyCombo(QWidget *Parent, const QString &Name, const QString &Unknown)
    : QComboBox(Parent), m_unknown(Unknown)
{
    setObjectName(Name);
    setEditable(true);
    // Otherwise Enter would add the typed text as a new item without a party code.
    setInsertPolicy(QComboBox::NoInsert);
    // the typed text is matched here, by code as well as by name
    setCompleter(nullptr);
    lineEdit()->setObjectName(Name + QStringLiteral("Edit"));
    connect(lineEdit(), &QLineEdit::editingFinished, this, GuardSlot([this] { typed(); }));
}

void TPartyCombo::Fill(const QString &Sql)
{
    // Read before clear(), which loses the current item and its code.
    const int kept = Value();
    m_parties = ReadParties(Sql);
    std::stable_sort(m_parties.begin(), m_parties.end(),
                     [](const TThirdPartyPicker::Party &a, const TThirdPartyPicker::Party &b) {
                         return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
                     });
    // Filling the list again changes the current index several times; none of it is announced as a
    // choice.
    const QSignalBlocker quiet(this);
    clear();
    addItem(QString(), 0);
    for (const TThirdPartyPicker::Party &p : std::as_const(m_parties))
        addItem(p.Name, p.Code);
    // A party gone from the new list gives -1, raised to 0, the empty item: the choice becomes
    // none.
    setCurrentIndex(qMax(0, findData(kept)));
}

void TPartyCombo::typed()
{
    const QString text = lineEdit()->text().trimmed();
    const QString shown = itemText(currentIndex()).trimmed();
    // Unlike the picker's edits, emptying the text does not clear the choice but brings its name
    // back; the empty first item is what chooses none.
    if (text.isEmpty() || text == shown) {
        lineEdit()->setText(itemText(currentIndex()));
        return;
    }
    const auto find = [this, &text](auto Matches) -> int {
        for (const TThirdPartyPicker::Party &p : std::as_const(m_parties))
            if (Matches(p))
                return p.Code;
        return 0;
    };
    // Three passes over the whole list, from the surest match to the loosest: code, whole name,
    // start of name. A supplier whose code is SUD is thus taken before one named SUD, even if the
    // latter comes first.
    int code = find([&text](const TThirdPartyPicker::Party &p) {
        return p.Principal.trimmed().compare(text, Qt::CaseInsensitive) == 0;
    });
    if (code == 0)
        code = find([&text](const TThirdPartyPicker::Party &p) {
            return p.Name.trimmed().compare(text, Qt::CaseInsensitive) == 0;
        });
    if (code == 0)
        code = find([&text](const TThirdPartyPicker::Party &p) {
            return p.Name.trimmed().startsWith(text, Qt::CaseInsensitive);
        });
    // Code 0 means no match here, but it is also the data of the empty item: looked up, it would
    // find index 0 and silently clear the choice instead of refusing the text.
    const int index = code == 0 ? -1 : findData(code);
    if (index < 0) {
        lineEdit()->setText(itemText(currentIndex()));
        throw Exception(QStringLiteral("%1 : « %2 ».").arg(m_unknown, text));
    }
    setCurrentIndex(index);
    // setCurrentIndex() does not emit activated(), so it is sent by hand to make typing count like
    // a click. It goes out even when the index is the one already current.
    emit activated(index);
}
