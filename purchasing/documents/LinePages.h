#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QLineEdit;
class QTabWidget;
class TDataSet;
class TDataSource;
class TProGrid;
class TqoRich;

// "Commentaires": the rich-text note (INFOSBE) of the current line of a purchase document
// (receipts, purchase invoices, import files). Its Save and Cancel post or drop the note and
// take the operator back to the lines. The lines' frame holds the edit lock when the note is
// posted; the insert line takes no note.
class TLineNotes : public QWidget
{
    Q_OBJECT
public:
    TLineNotes(TDataSource *Lines, QWidget *parent = nullptr);
    ~TLineNotes() override;

    TqoRich *Infos = nullptr;
    // After the note was saved or cancelled (the window shows its lines again).
    std::function<void()> OnEnd;

    // Focuses the note of the current line.
    void Start();

private:
    struct Link;
    std::unique_ptr<Link> m_link;
    void follow();
};

// "Ecarts": the deviation (ECART) of every line, typed over the current row of its own grid.
// Enter and Down store it and go to the next line, Up to the previous one, Esc gives back the
// stored value. A refusal (the edit lock of the lines' frame) keeps what was typed.
class TLineDeviations : public QWidget
{
    Q_OBJECT
public:
    TLineDeviations(TDataSource *Lines, const QString &LotCaption, QWidget *parent = nullptr);
    ~TLineDeviations() override;

    TProGrid *Grid = nullptr;
    QLineEdit *eEcart = nullptr;

    // Stores the typed deviation into the current line when it differs from the stored one.
    void Write();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    struct Link;
    std::unique_ptr<Link> m_link;
    TDataSet *lines() const;
    void follow();
    bool m_writing = false;
};

// Adds "Commentaires" and, when Deviations, "Ecarts" to the bottom pages under a document's
// lines (the lines being the first page): saving or cancelling a note comes back to them.
struct TLinePages {
    TLineNotes *Notes = nullptr;
    TLineDeviations *Deviations = nullptr;
    QTabWidget *Pages = nullptr;

    void Build(QTabWidget *Bottom, TDataSource *Lines, const QString &LotCaption, bool Deviations);
    // The comment button of a line: the note page, its editor focused.
    void ShowNotes();
};
