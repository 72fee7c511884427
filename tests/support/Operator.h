#pragma once

// The operator harness: the program started as its main routine starts it (the application
// object, the main window, the data module, every module registered), on a copy of the demo
// folder of its own, with settings, data and runtime folders of its own. A test opens windows
// only as the operator does (the ribbon, the home screen, menus, keys), types through the
// application (so that the main window's key handling runs as it does for a person), answers
// the dialogs the program shows, and reads the results back from the database.
//
// One program per test executable: its test functions share the folder and run in order.
//
//   class TestTill : public QObject { Q_OBJECT private slots: void initTestCase(); ... };
//   OPERATOR_TEST_MAIN(TestTill)

#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <QtTest>

#include <functional>
#include <memory>

class QTabWidget;
class TMF;
class TProGrid;

class Operator
{
public:
    // Runs the test object's functions inside the started program; see OPERATOR_TEST_MAIN.
    // The program works on a copy of Folder (a database file), the demo folder when empty.
    static int Run(int argc, char **argv, const std::function<int(int, char **)> &tests,
                   const QString &Folder = QString());
    // The same as one workstation of several: the program opens the database file Folder in
    // place through the Firebird server Server ("address/port"), as the others do.
    static int RunOnServer(int argc, char **argv, const std::function<int(int, char **)> &tests,
                           const QString &Folder, const QString &Server);
    // A setting the workstation holds before the program starts (Key, value Name), as an
    // installer or an administrator left it; called before Run.
    static void Preset(const QString &Key, const QString &Name, const QString &Value);
    // The harness reads the folder through Server ("address/port") rather than the
    // workstation's, for a test that cuts the workstation's road to the server.
    static void ReadThrough(const QString &Server);

    // ---- The folder --------------------------------------------------------------------
    // The database file of this run's copy of the demo folder, or of the folder the operator
    // opened or created since (the reads below follow it).
    static QString FolderFile();
    // Reads the database as it is now, on a connection of the harness's own.
    static QVariant Value(const QString &sql);
    static QList<QVariantList> Rows(const QString &sql);
    // Changes the folder behind the program's back (a fixture); false with a warning on error.
    static bool Exec(const QString &sql);

    // ---- Starting and signing in ------------------------------------------------------
    // Shows the main window the first time (the start sequence opens the folder) and signs
    // in through the password dialog as User (a name of the list) with Password.
    static bool SignIn(const QString &User = QStringLiteral("Administrateur"),
                       const QString &Password = QString());
    // Signs out and in again as another user, through the home screen's user button.
    static bool ChangeUser(const QString &User, const QString &Password = QString());
    // Signs in through the password dialog that Road (a click the operator makes: a
    // favourite folder picked, ...) brings up; false when Road fails or nobody is signed in.
    static bool SignInThrough(const std::function<bool()> &Road,
                              const QString &User = QStringLiteral("Administrateur"),
                              const QString &Password = QString());

    // ---- Windows ---------------------------------------------------------------------
    static TMF *MainWindow();
    // The business window of the active tab (nullptr on the home screen).
    static QWidget *ActiveWindow();
    template <class T> static T *Active() { return qobject_cast<T *>(ActiveWindow()); }
    // The class name the active tab was opened with.
    static QString ActiveClass();
    // Clicks a ribbon page's tab, then its button; captions compared without "&" and line
    // breaks. False when the page or button is missing, hidden or disabled.
    static bool Ribbon(const QString &Page, const QString &Button);
    // Shows the ribbon page Page and gives its button Button, not clicked (a benchmark times
    // the click); nullptr, with a warning, when the page or button is missing, hidden or
    // disabled.
    static QWidget *RibbonButton(const QString &Page, const QString &Button);
    // Clicks a button of the home screen (brought to the front first).
    static bool Home(const QString &Button);
    // Runs an item of the main window's menus by its path ("Éditions/Caisse/...").
    static bool Menu(const QString &Path);
    // Waits until the active tab shows a window of class Class; false after the time-out.
    static bool WaitForWindow(const QString &Class, int ms = 10000);

    // ---- Keyboard and mouse ----------------------------------------------------------
    // The control with the keyboard focus.
    static QWidget *Focus();
    // Types text into the focused control, character by character, as a keyboard does.
    static void Type(const QString &Text);
    // One key press and release on the focused control (through the application).
    static void Key(int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier);
    // Types Text then Enter.
    static void Enter(const QString &Text);
    // Keys typed faster than the program takes them, as a busy program meets them: the whole
    // run typed at once (Gap milliseconds apart by their times) into the window that has the
    // keys now, queued as a display server's keys are. The program takes them when it next reads
    // its input (not in its own waits that leave the input aside), several at a time, each to
    // the control of that window that has the keys then: a question shown meanwhile never gets
    // them; a drop-down list open gets them until it closes. "\r" is Enter, "{F4}" a named key.
    // True once the last key was taken.
    static bool TypeAhead(const QString &Keys, int Gap = 20, int ms = 20000);
    // A left click in the middle of a control (or at Pos). A click on a tool window of the
    // main window (with a title bar) activates it: the keys go to it while it is shown and
    // active, and back to the main window on a click there or once it hides.
    static void Click(QWidget *Control, QPoint Pos = QPoint());
    static void DoubleClick(QWidget *Control, QPoint Pos = QPoint());
    // Presses the left button on Control at From, moves by Offset and lets go there.
    static void Drag(QWidget *Control, QPoint From, QPoint Offset);
    // A right click on Control (its middle when Pos is null) that opens its menu, and the
    // item Item picked in it; false when no menu opened or the item is missing or disabled.
    static bool ContextMenu(QWidget *Control, const QString &Item, QPoint Pos = QPoint());
    // Clicks into a control so that it takes the focus.
    static bool FocusOn(QWidget *Control);
    // Shows the page of Tabs captioned Caption by clicking its tab; false when the page is
    // missing, hidden, disabled or refused.
    static bool ShowTab(QTabWidget *Tabs, const QString &Caption);
    // Picks Item in the menu that a button dropped down; false when none is open or the item
    // is missing or disabled.
    static bool PickMenuItem(const QString &Item);
    // Clicks (or double-clicks) the row of Grid whose Field holds Value, in Column; false when
    // no row holds it. Reading where the row stands leaves the grid's cursor where it was.
    static bool ClickRow(TProGrid *Grid, const QString &Field, const QVariant &Value, int Column = 0,
                         bool Double = false);
    // The point of Grid's viewport where row Row (0: the first shown) of Column is painted.
    static QPoint CellPoint(TProGrid *Grid, int Row, int Column);
    // The desktop hands the activation back to the main window when a dialog closes; the
    // offscreen platform does not, and keys would then reach no window. True when the main
    // window is active.
    static bool MainWindowActive();
    // The visible button (push, tool, or the program's own) whose caption or tool tip is
    // Caption, inside Within (the whole main window when none, or the active dialog).
    static QWidget *Button(const QString &Caption, QWidget *Within = nullptr);
    static bool ClickButton(const QString &Caption, QWidget *Within = nullptr);
    // The visible child of Within (the active window when none) named Name.
    template <class T = QWidget> static T *Child(const QString &Name, QWidget *Within = nullptr)
    {
        QWidget *root = Within ? Within : ActiveWindow();
        return root ? root->findChild<T *>(Name) : nullptr;
    }

    // The first visible child of Within (the active window when none) named Name: windows
    // keep hidden twins of some controls (an entry row per page).
    template <class T = QWidget> static T *Shown(const QString &Name, QWidget *Within = nullptr)
    {
        QWidget *root = Within ? Within : ActiveWindow();
        if (!root)
            return nullptr;
        for (T *c : root->findChildren<T *>(Name))
            if (c->isVisible())
                return c;
        return nullptr;
    }
    // The object name of the focused control, for failure messages.
    static QString FocusName()
    {
        QWidget *f = Focus();
        return f ? f->objectName() : QStringLiteral("(none)");
    }

    // ---- Dialogs ---------------------------------------------------------------------
    // The program's dialogs are answered as they open. A handler queued here gets the next
    // modal dialog; it returns true when it answered it (the dialog is then left to close).
    static void OnDialog(const std::function<bool(QWidget *Dialog)> &Handler);
    // Queues the answer to the report chooser a print opens: Report clicked in its list (the
    // first report when empty), then "Imprimer - F11". The flag turns true once answered.
    static std::shared_ptr<bool> ChooseReport(const QString &Report = QString());
    // The next message box whose text contains Part is answered with the button of that
    // modal result (6 Oui, 7 Non, 1 OK, 2 Annuler).
    static void Answer(const QString &Part, int Result);
    // Every message box text shown since the last ClearMessages; boxes nobody expected are
    // answered with their default button (Enter), other unexpected dialogs are closed with
    // Escape and listed as "[dialog] " + their title.
    static QStringList Messages();
    static void ClearMessages();
    // The text of a message box or dialog that is open now (empty when none).
    static QString OpenDialogText();

    // ---- Printing --------------------------------------------------------------------
    // From now on the workstation prints to PDF files in a folder of this run (a printer
    // the test installs): what the program prints can be read back.
    static void PrintToFiles();
    // The files printed so far, by name, and the text of one of them.
    static QStringList Printed();
    static QString PrintedText(const QString &File);
    static QString PrintedPath(const QString &File);

    // ---- Time ------------------------------------------------------------------------
    // Lets the program run its events for ms milliseconds.
    static void Settle(int ms = 50);
    // Runs events until Condition holds; false after ms.
    static bool WaitFor(const std::function<bool()> &Condition, int ms = 10000);

    // Saves a picture of the main window as Name.png in $VORNA_SHOTS (nothing when unset).
    static void Shot(const QString &Name);
};

#define OPERATOR_TEST_MAIN(TestObject)                                                                       \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        return Operator::Run(argc, argv, [](int c, char **v) {                                               \
            TestObject tc;                                                                                   \
            QTEST_SET_MAIN_SOURCE_PATH                                                                       \
            return QTest::qExec(&tc, c, v);                                                                  \
        });                                                                                                  \
    }
