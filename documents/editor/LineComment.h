#pragma once

#include <QWidget>

#include <functional>

class IDocumentLines;
class QComboBox;
class QPushButton;
class QTextEdit;
class TClientDataSet;

// The "Commentaires" page of a document editor: the current line's rich text under the title
// "Informations complémentaires", and its colour where the lines keep one. "Enregistrer"
// stores them on the line, "Annuler" (or Escape) drops what was typed; both go back to the
// lines.
class TLineComment : public QWidget
{
    Q_OBJECT
public:
    explicit TLineComment(IDocumentLines *Lines, QWidget *parent = nullptr);

    QComboBox *Couleur = nullptr; // "Couleur :", only where the lines keep a colour
    QTextEdit *Infos = nullptr;   // the rich editor (TqoRich), with the formatting toolbar
    QPushButton *Enregistrer = nullptr;
    QPushButton *Annuler = nullptr;

    // Shows the current line's comment and takes the focus.
    void Load();
    void Save();
    // Back to the lines (EndInfos).
    std::function<void()> OnDone;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;

private:
    void done();
    IDocumentLines *m_lines;
    TClientDataSet *m_note = nullptr;
};
