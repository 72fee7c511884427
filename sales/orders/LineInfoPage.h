#pragma once

#include <QWidget>

class QComboBox;
class QPushButton;
class QTextEdit;
class TSalesEditor;

// The page of a line's information on orders and quotes: its colour and the rich text
// attached to it (Field: "INFOSBCC", "INFPRO"). The line's information button opens it on the
// current line; saving or cancelling goes back to the lines.
class TLineInfoPage : public QWidget
{
    Q_OBJECT
public:
    TLineInfoPage(TSalesEditor *Editor, const char *Field, const QString &Title);

    QPushButton *Informations = nullptr; // the line's information button, on the line tool bar
    QComboBox *Couleur = nullptr;
    QTextEdit *Texte = nullptr;
    QPushButton *Enregistrer = nullptr;
    QPushButton *Annuler = nullptr;

    // Shows the current line's information (nothing on a placeholder row) and focuses it.
    void Open();
    void Save();
    void Cancel();
    // The button follows the current line: only real lines have information.
    void LineShown(bool RealLine);

private:
    TSalesEditor *m_editor;
    const char *m_field;
};
