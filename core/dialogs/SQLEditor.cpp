/*
 * Edits one SQL script in a modal dialog that highlights table and view names. The constructor
 * builds the widgets and reads the table names, LoadViews adds names from folders, and
 * LoadFromFile sets the FileName that saving needs. The undo buffer is the measure of unsaved
 * changes: loading and saving empty it, a text change re-reads it, and the enabled state of
 * SaveBtn decides whether closing asks. Searches go through FDFind, which keeps the last match in
 * FSelPos, counted from 1, with 0 for a new search.
 */
#include "core/dialogs/SQLEditor.h"
#include "platform/Guard.h"

#include "components/qoButton.h"
#include "components/qoHooks.h"
#include "components/qoPanel.h"
#include "core/datamodule/TDM.h"
#include "core/dialogs/qoMessages.h"
#include "platform/Exceptions.h"
#include "platform/data/SqlDataSet.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// The keywords of Firebird's SQL (the InterBase 6 dialect and what Firebird 3 added),
// lower-case as the highlighter compares them.
const char *const SqlKeywords =
    "active add admin after all alter and any as asc ascending at auto avg base_name before begin between "
    "bigint blob boolean break by cascade case cast char character check close coalesce collate column "
    "commit "
    "committed computed conditional connect constraint containing count create cstring current current_date "
    "current_role current_time current_timestamp current_user cursor database date day dec decimal declare "
    "default delete desc descending distinct do domain double drop else end entry_point escape exception "
    "execute exists exit external extract false fetch file filter first float for foreign from full function "
    "gdscode generator gen_id global grant group having hour iif if in inactive index inner input_type "
    "insert "
    "int integer into is isolation join key last left length level like long lower manual max "
    "maximum_segment "
    "merge message min minute module_name month names national natural nchar no not null nullif numeric "
    "octet_length of on only open option or order outer output_type overflow page pages page_size parameter "
    "password plan position post_event precision primary privileges procedure protected read real "
    "record_version "
    "recreate references release reserv reserving restrict retain return returning returns revoke right role "
    "rollback rows schema second segment select sequence set shadow shared singular size skip smallint "
    "snapshot some sort sqlcode stability starting starts statistics sub_type substring sum suspend table "
    "then "
    "time timestamp to transaction trigger trim true type uncommitted union unique update upper user using "
    "value values varchar variable varying view wait weekday when where while with work write year yearday";

bool isViewScript(const QFileInfo &info)
{
    return info.isFile() && info.fileName().endsWith(QStringLiteral(".VIEW"), Qt::CaseInsensitive);
}

// Upper-cases one character at a time, so that every position in the result is the
// position of the same character in the text.
QString upperKeepingPositions(const QString &text)
{
    // QString::toUpper can lengthen the text ("ß" becomes "SS"), and matches after that point
    // would be selected one character too far right. QChar::toUpper gives one character for one.
    QString upper = text;
    for (QChar &c : upper)
        c = c.toUpper();
    return upper;
}

} // namespace

// ---- Highlighter -----------------------------------------------------------------------------------

TSQLHighlighter::TSQLHighlighter(QObject *parent) : QsciLexerSQL(parent)
{
    setObjectName(QStringLiteral("HL"));
    QFont mono(QStringLiteral("Courier New"), 10);
    mono.setStyleHint(QFont::TypeWriter);
    setDefaultFont(mono);
    // Without a style, setFont applies to all styles, so it has to come before the bold exceptions
    // below.
    setFont(mono);
    const QColor navy(0x00, 0x00, 0x80);
    for (int style : {Comment, CommentLine, CommentDoc, CommentLineHash})
        setColor(navy, style);
    QFont bold = mono;
    bold.setBold(true);
    setColor(QColor(0x00, 0x80, 0x00), KeywordSet5);
    setFont(bold, KeywordSet5);
    setFont(bold, Keyword);
}

// The editor fetches the keyword sets when the lexer is attached, so names added later show only
// after another Editor->setLexer(HL), as at the end of refreshTableNames and LoadViews. The SQL
// lexer compares words in lower case, hence toLower. Null means that the set is not used.
const char *TSQLHighlighter::keywords(int set) const
{
    if (set == 1)
        return SqlKeywords;
    if (set == TableNamesSet) {
        QStringList lower;
        lower.reserve(m_tables.size());
        for (const QString &t : m_tables)
            lower.append(t.toLower());
        // The returned pointer points into this member; a local byte array would be gone before
        // the caller reads it. The next call for this set replaces the content.
        m_tableKeywords = lower.join(u' ').toUtf8();
        return m_tableKeywords.constData();
    }
    return nullptr;
}

QString TSQLHighlighter::description(int style) const
{
    if (style == KeywordSet5)
        return QStringLiteral("Tables");
    return QsciLexerSQL::description(style);
}

void TSQLHighlighter::ClearTableNames()
{
    m_tables.clear();
}

// Empty names and repeats are dropped without an error, so the database and the view folders may
// deliver the same name: "Clients" after "CLIENTS" adds nothing.
void TSQLHighlighter::AddTableName(const QString &Name)
{
    const QString name = Name.trimmed();
    // The highlighter matches whole words: a name with a blank could never show.
    if (name.isEmpty() || name.contains(u' ') || m_tables.contains(name, Qt::CaseInsensitive))
        return;
    m_tables.append(name);
}

// ---- Editor ------------------------------------------------------------------------------------------

TFEditors::TFEditors(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FEditors"));
    setWindowTitle(QStringLiteral("Editeur de requêtes et de vues"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(900, 600);

    buildMenu();
    buildEditor();
    buildFooter();
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->setMenuBar(MMenu);
    lay->addWidget(Editor, 1);
    lay->addWidget(Footer);
    buildFindDialog();

    connect(Editor, &QsciScintilla::textChanged, this, [this] { EditorChange(); });
    connect(SaveMenu, &QAction::triggered, this, [this] { Guarded([this] { SaveMenuClick(); }); });
    connect(SaveBtn, &TqoButton::clicked, this, [this] { Guarded([this] { SaveBtnClick(); }); });
    connect(Quitter1, &QAction::triggered, this, [this] { Quitter1Click(); });
    connect(R1, &QAction::triggered, this, [this] { R1Click(); });

    // FormCreate.
    TDM::ApplyFormLook(Footer);
    // Uses HL and Editor, so it has to run after the build steps.
    refreshTableNames();
    // Lets pending paints through but holds back keys and clicks while the form is still being
    // constructed.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFEditors::buildMenu()
{
    MMenu = new QMenuBar(this);
    MMenu->setObjectName(QStringLiteral("MMenu"));
    QMenu *files = MMenu->addMenu(QStringLiteral("Fichiers"));
    SaveMenu = files->addAction(QStringLiteral("Enregistrer"));
    SaveMenu->setObjectName(QStringLiteral("SaveMenu"));
    SaveMenu->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    SaveMenu->setEnabled(false);
    Quitter1 = files->addAction(QStringLiteral("Quitter"));
    Quitter1->setObjectName(QStringLiteral("Quitter1"));
    QMenu *edition = MMenu->addMenu(QStringLiteral("Edition"));
    R1 = edition->addAction(QStringLiteral("Rechercher"));
    R1->setObjectName(QStringLiteral("R1"));
    R1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    R2 = edition->addAction(QStringLiteral("Remplacer"));
    R2->setObjectName(QStringLiteral("R2"));
    R2->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    // Both actions also work while the editor has the focus.
    for (QAction *a : {SaveMenu, R1, R2})
        addAction(a);
}

void TFEditors::buildEditor()
{
    Editor = new QsciScintilla(this);
    Editor->setObjectName(QStringLiteral("Editor"));
    // selectMatch computes its positions in UTF-8 bytes, which is right only while the editor
    // holds its text as UTF-8.
    Editor->setUtf8(true);
    HL = new TSQLHighlighter(Editor);
    Editor->setLexer(HL);
    QFont mono(QStringLiteral("Courier New"), 10);
    mono.setStyleHint(QFont::TypeWriter);
    Editor->setFont(mono);
    Editor->setMarginsFont(mono);
    Editor->setMarginType(0, QsciScintilla::NumberMargin);
    Editor->setMarginWidth(0, QStringLiteral("00000"));
    Editor->setMarginLineNumbers(0, true);
    Editor->setTabWidth(8);
    Editor->setIndentationsUseTabs(true);
    Editor->setEolMode(QsciScintilla::EolUnix);
    Editor->installEventFilter(this);
}

void TFEditors::buildFooter()
{
    Footer = new TqoPanel(this);
    Footer->setObjectName(QStringLiteral("Footer"));
    Footer->setColorScheme(csDesert);
    Footer->setFixedHeight(34);
    auto *fl = new QHBoxLayout(Footer);
    fl->setContentsMargins(6, 4, 6, 4);
    LabelAlias = new QLabel(QStringLiteral("  Alias :"), Footer);
    LabelAlias->setObjectName(QStringLiteral("LabelAlias"));
    eAlias = new QLineEdit(Footer);
    eAlias->setObjectName(QStringLiteral("eAlias"));
    eAlias->setFixedWidth(200);
    SaveBtn = new TqoButton(QStringLiteral("Enregistrer"), Footer);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    SaveBtn->setColorScheme(csNeoSilver);
    SaveBtn->setEnabled(false);
    SaveBtn->setFixedWidth(90);
    CancelBtn = new TqoButton(QStringLiteral("Annuler"), Footer);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setColorScheme(csNeoSky);
    CancelBtn->setModalResult(mrCancel);
    CancelBtn->setFixedWidth(90);
    fl->addWidget(LabelAlias);
    fl->addWidget(eAlias);
    fl->addStretch(1);
    fl->addWidget(SaveBtn);
    fl->addWidget(CancelBtn);
}

void TFEditors::buildFindDialog()
{
    FD = new QDialog(this);
    FD->setObjectName(QStringLiteral("FD"));
    FD->setWindowTitle(QStringLiteral("Rechercher"));
    auto *fdl = new QHBoxLayout(FD);
    fdl->addWidget(new QLabel(QStringLiteral("Rechercher :"), FD));
    FDText = new QLineEdit(FD);
    FDText->setObjectName(QStringLiteral("FDText"));
    FDText->setMinimumWidth(220);
    fdl->addWidget(FDText);
    auto *next = new QPushButton(QStringLiteral("Suivant"), FD);
    next->setObjectName(QStringLiteral("FDNext"));
    next->setDefault(true);
    auto *close = new QPushButton(QStringLiteral("Annuler"), FD);
    fdl->addWidget(next);
    fdl->addWidget(close);
    connect(next, &QPushButton::clicked, this, [this] { Guarded([this] { FDFind(); }); });
    connect(close, &QPushButton::clicked, FD, &QDialog::reject);
    // A new text starts a new search.
    connect(FDText, &QLineEdit::textEdited, this, [this] { FSelPos = 0; });
}

TFEditors::~TFEditors() = default;

// Rebuilds the name list from the database. Clearing also drops the names added by LoadViews, so
// the view folders have to be loaded after this call, not before it.
void TFEditors::refreshTableNames()
{
    TSQLQuery SQL;
    SQL.setObjectName(QStringLiteral("SQL"));
    SQL.setConnectionName(TDM::SQLConName);
    SQL.setSQL(QStringLiteral(" SELECT rdb$relation_name\nFROM RDB$RELATIONS\nwhere rdb$flags=1"));
    SQL.Open();
    HL->ClearTableNames();
    while (!SQL.Eof()) {
        HL->AddTableName(SQL.Fields().at(0)->AsString().trimmed());
        SQL.Next();
    }
    SQL.Close();
    Editor->setLexer(HL);
}

void TFEditors::LoadViews(const QString &ViewsPath)
{
    // An empty path would make QDir list the current directory.
    if (ViewsPath.isEmpty())
        return;
    const QDir dir(ViewsPath);
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &f : files) {
        if (!isViewScript(f))
            continue;
        const QString name = f.fileName();
        // The ending ".VIEW" has 5 characters, so "STOCK.VIEW" gives "STOCK". isViewScript has
        // already made sure of the ending, in upper or lower case.
        HL->AddTableName(name.left(name.size() - 5));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    Editor->setLexer(HL);
}

void TFEditors::LoadFromFile(const QString &File)
{
    FileName = File;
    QFile f(File);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(
            QStringLiteral("Impossible d'ouvrir le fichier « %1 ».\r%2").arg(File, f.errorString()));
    // One CR LF is enough to choose Windows line ends. The mode applies to lines typed from now
    // on; existing ones are not converted, so a file with mixed line ends stays mixed.
    const QString text = QString::fromUtf8(f.readAll());
    // The file keeps its own line breaks when it is saved again.
    Editor->setEolMode(text.contains(QStringLiteral("\r\n")) ? QsciScintilla::EolWindows
                                                             : QsciScintilla::EolUnix);
    Editor->setText(text);
    // With the undo buffer empty, the loaded text is the starting point: updateSaveControls,
    // called last, disables both save controls, whatever textChanged did to them during setText.
    Editor->SendScintilla(QsciScintilla::SCI_EMPTYUNDOBUFFER);
    Editor->setModified(false);
    FSelPos = 0;
    updateSaveControls();
}

void TFEditors::updateSaveControls()
{
    // Undoing all changes since the last load or save turns this false again, and the form then
    // closes without asking.
    const bool changed = Editor->isUndoAvailable();
    SaveBtn->setEnabled(changed);
    SaveMenu->setEnabled(changed);
}

void TFEditors::EditorChange()
{
    updateSaveControls();
}

// Writes the text to FileName as UTF-8. A failure throws before the undo buffer is emptied, so the
// save controls stay enabled and the text still counts as unsaved.
void TFEditors::SaveMenuClick()
{
    QFile f(FileName);
    if (FileName.isEmpty() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("Impossible d'enregistrer le fichier « %1 ».\r%2")
                            .arg(QDir::toNativeSeparators(FileName), f.errorString()));
    const QByteArray bytes = Editor->text().toUtf8();
    // write may only fill QFile's buffer; flush passes the bytes on, so that an error such as a
    // full disk shows here, where it can still be reported.
    if (f.write(bytes) != bytes.size() || !f.flush())
        throw Exception(QStringLiteral("Impossible d'enregistrer le fichier « %1 ».\r%2")
                            .arg(QDir::toNativeSeparators(FileName), f.errorString()));
    f.close();
    Editor->SendScintilla(QsciScintilla::SCI_EMPTYUNDOBUFFER);
    Editor->setModified(false);
    updateSaveControls();
}

void TFEditors::SaveBtnClick()
{
    // The save disables SaveBtn, so done finds nothing to ask about. A save that throws skips done
    // and leaves the form open.
    SaveMenuClick();
    done(QDialog::Accepted);
}

// Tells whether the form may close, with the enabled state of SaveBtn standing for unsaved
// changes. "Yes" allows it only if the save does not throw; "No" drops the changes; any other
// answer keeps the form open.
bool TFEditors::FormCloseQuery()
{
    if (!SaveBtn->isEnabled())
        return true;
    switch (MsgDlg(QStringLiteral("Le script à changé, désirez-vous l'enregistrer ?"), mtConfirmation,
                   mbYes | mbNo | mbCancel)) {
    case mrYes:
        SaveMenuClick();
        return true;
    case mrNo:
        return true;
    default:
        return false;
    }
}

// QDialog's accept and reject, and through reject the window's close button and Quitter1Click, end
// here, so the question is asked in one place. mayClose starts false so that a save that throws
// keeps the form open.
void TFEditors::done(int r)
{
    bool mayClose = false;
    Guarded([&] { mayClose = FormCloseQuery(); });
    if (!mayClose)
        return;
    FD->hide();
    QDialog::done(r);
}

void TFEditors::Quitter1Click()
{
    close();
}

void TFEditors::R1Click()
{
    FSelPos = 0;
    FD->show();
    FD->raise();
    FDText->setFocus();
    FDText->selectAll();
}

// Gives the position of the next match, counted from 1 and ignoring case, or 0 for no match or an
// empty What. SelPos is the previous match. In "select a, a", searching "A" gives 8; the next call
// starts at index 8 - 1 + 1 = 8, finds index 10 and gives 11; a third gives 0. Matches do not
// overlap: "aa" is found once in "aaa".
int TFEditors::FindNext(const QString &Text, const QString &What, int SelPos)
{
    if (What.isEmpty())
        return 0;
    const QString text = upperKeepingPositions(Text);
    const QString what = upperKeepingPositions(What);
    // A continuing search starts after the last match.
    const qsizetype from = SelPos > 0 ? qsizetype(SelPos) - 1 + what.size() : 0;
    // The text may have become shorter since the last match.
    if (from > text.size())
        return 0;
    const qsizetype at = text.indexOf(what, from);
    return at < 0 ? 0 : int(at) + 1;
}

void TFEditors::selectMatch(int Position, int Length)
{
    // Scintilla counts bytes of UTF-8, the search characters.
    const QString text = Editor->text();
    // For "é a" and a match at Position 2 with Length 1, the text before it takes 3 bytes, as "é"
    // needs 2, so the selection runs from byte 3 to byte 4.
    const long start = long(text.left(Position).toUtf8().size());
    const long end = start + long(text.mid(Position, Length).toUtf8().size());
    Editor->SendScintilla(QsciScintilla::SCI_SETSEL, start, end);
    Editor->ensureCursorVisible();
}

// Searches on from the remembered match, not from the cursor, so moving the cursor does not change
// where the next search begins.
void TFEditors::FDFind()
{
    const QString what = FDText->text();
    // Read before FSelPos is reset, because the message has to tell the end of the matches from no
    // match at all.
    const bool continuing = FSelPos > 0;
    const int found = FindNext(Editor->text(), what, FSelPos);
    if (found > 0) {
        FSelPos = found;
        selectMatch(found - 1, int(what.size()));
        return;
    }
    // After the last match the search starts over, so the next F3 looks from the top of the text.
    FSelPos = 0;
    FD->hide();
    MsgDlg((continuing ? QStringLiteral("Il n'y a plus d'occurences de ")
                       : QStringLiteral("Recherche terminée sans trouver ")) +
               u'"' + what + u'"' + QStringLiteral(" dans l'éditeur."),
           mtError, mbOK);
}

bool TFEditors::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Editor && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // F3 with Shift, Ctrl or Alt passes on to the editor; the keypad flag does not count as a
        // modifier.
        if (k->key() == Qt::Key_F3 && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (FDText->text().isEmpty())
                R1Click();
            else
                Guarded([this] { FDFind(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void EditSqlFile(const QString &FileName, const QStringList &ViewFolders, QWidget *Parent)
{
    TFEditors editor(Parent ? Parent : QApplication::activeWindow());
    for (const QString &folder : ViewFolders)
        editor.LoadViews(folder);
    // A file that cannot be opened throws here, before exec, so the window is not shown for it.
    editor.LoadFromFile(FileName);
    editor.setWindowState(editor.windowState() | Qt::WindowMaximized);
    editor.exec();
}
