#pragma once

#include <Qsci/qscilexersql.h>

#include <QDialog>
#include <QStringList>

class QAction;
class QLabel;
class QLineEdit;
class QMenuBar;
class QsciScintilla;
class TqoButton;
class TqoPanel;

// The SQL highlighter of the editor: Firebird's keywords, plus the names of the folder's
// tables and views and of the view scripts, shown as table names (bold green).
class TSQLHighlighter : public QsciLexerSQL
{
    Q_OBJECT
public:
    explicit TSQLHighlighter(QObject *parent = nullptr);

    // The keyword set that holds the table names (Scintilla's fifth user set).
    static constexpr int TableNamesSet = 5;

    const char *keywords(int set) const override;
    QString description(int style) const override;

    void ClearTableNames();
    void AddTableName(const QString &Name);
    QStringList TableNames() const { return m_tables; }

private:
    QStringList m_tables;
    mutable QByteArray m_tableKeywords;
};

// The editor of the custom reports' SQL files (queries, embedded queries) and of the view
// scripts. The caller creates it, adds the folders of view scripts (LoadViews), loads the
// file (LoadFromFile) and shows it modally; the editor saves into FileName.
class TFEditors : public QDialog
{
    Q_OBJECT
public:
    // FormCreate: the table and view names of the open folder become table names of the
    // highlighter. A failure of that query raises to the caller.
    explicit TFEditors(QWidget *parent = nullptr);
    ~TFEditors() override;

    QsciScintilla *Editor = nullptr;
    TSQLHighlighter *HL = nullptr;
    TqoPanel *Footer = nullptr;
    QLabel *LabelAlias = nullptr;
    QLineEdit *eAlias = nullptr;
    TqoButton *SaveBtn = nullptr;
    TqoButton *CancelBtn = nullptr;
    QMenuBar *MMenu = nullptr;
    QAction *SaveMenu = nullptr, *Quitter1 = nullptr, *R1 = nullptr, *R2 = nullptr;
    // The find dialog and its text.
    QDialog *FD = nullptr;
    QLineEdit *FDText = nullptr;

    // The file edited.
    QString FileName;
    // 1-based position in the editor's text of the last match; 0 when no search is under way.
    int FSelPos = 0;

    // Adds the name of every "*.VIEW" script of ViewsPath (not its sub-folders) to the
    // highlighter's table names.
    void LoadViews(const QString &ViewsPath);
    // FileName := File, its lines into the editor; nothing to undo afterwards. Raises when
    // the file cannot be read.
    void LoadFromFile(const QString &File);

    void EditorChange();
    // Saves the editor's lines into FileName; raises when the file cannot be written.
    void SaveMenuClick();
    void SaveBtnClick();
    // True when the form may close: unsaved changes are saved (Oui), dropped (Non), or
    // keep the form open (Annuler).
    bool FormCloseQuery();
    void Quitter1Click();
    void R1Click();
    // Runs a search for the find dialog's text (see the class's .cpp).
    void FDFind();

    // The search as the editor runs it, on Text from the 1-based position SelPos of the
    // last match (0: from the top): the 1-based position of the next match, 0 when none.
    // Letters compare without regard to case.
    static int FindNext(const QString &Text, const QString &What, int SelPos);

    void done(int r) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenu();
    void buildEditor();
    void buildFooter();
    void buildFindDialog();
    void refreshTableNames();
    void updateSaveControls();
    void selectMatch(int Position, int Length);
};

// Opens FileName in the editor with the view scripts of ViewFolders and shows it modally.
void EditSqlFile(const QString &FileName, const QStringList &ViewFolders, QWidget *Parent = nullptr);
