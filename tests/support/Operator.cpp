#include "tests/support/Operator.h"

#include "app/Modules.h"
#include "core/mainwindow/Application.h"
#include "core/datamodule/Globals.h"
#include "core/mainwindow/MainRoutine.h"
#include "core/mainwindow/Ribbon.h"
#include "core/mainwindow/StartUp.h"
#include "core/datamodule/TDM.h"
#include "core/mainwindow/TMF.h"
#include "core/dialogs/UserPassWord.h"
#include "core/services/ReportRunner.h"
#include "core/services/Service.h"
#include "components/ProGrid.h"
#include "components/qoButton.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/Registry.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/TestFolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <deque>

namespace
{

struct State {
    QTemporaryDir *home = nullptr;
    QString folderFile;
    QString server; // the Firebird server the folder is opened through; empty: embedded
    bool shown = false;
    struct Answer {
        std::function<bool(QWidget *)> Handler;
        QString Row; // the test row it was queued in
    };
    std::deque<Answer> handlers;
    QStringList messages;
    QList<QPointer<QWidget>> answered;
    QTimer *watcher = nullptr;
    int readConnection = 0;
    QList<QStringList> presets; // key, name, value
    QString readServer;         // the server the harness reads through; empty: the workstation's
};

State &state()
{
    static State s;
    return s;
}

QString plain(QString caption)
{
    caption.remove(QLatin1Char('&'));
    caption.replace(QLatin1Char('\r'), QLatin1Char(' '));
    caption.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return caption.simplified();
}

QString captionOf(QWidget *w)
{
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return plain(b->text());
    if (auto *b = qobject_cast<TqoCustomButton *>(w))
        return plain(b->Caption());
    return QString();
}

bool isButton(QWidget *w)
{
    return qobject_cast<QAbstractButton *>(w) || qobject_cast<TqoCustomButton *>(w);
}

// The text a dialog shows, read as the tests' answerer reads it.
QString dialogText(QWidget *dialog)
{
    return DialogAnswerer::Read(dialog).Text;
}

QWidget *openDialog()
{
    if (QWidget *m = QApplication::activeModalWidget())
        return m;
    if (QWidget *p = QApplication::activePopupWidget())
        return p;
    return nullptr;
}

// The test function and data row running now.
QString currentRow()
{
    return QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('/') +
           QString::fromLatin1(QTest::currentDataTag());
}

// What the operator does with a dialog that opens: the queued handler if any, else the
// default answer.
void answerDialog(QWidget *d)
{
    State &s = state();
    const bool isMessage = d->objectName() == QLatin1String("MsgDlg");
    // Answers queued by an earlier test row were for questions that never came: dropped. Of the
    // others, the first that takes the dialog answers it; one that does not stays queued, so a
    // question nobody expected cannot consume the answer meant for the next one. (An answer may
    // queue further answers: the queue is walked by position.)
    const QString row = currentRow();
    for (std::size_t i = 0; i < s.handlers.size();) {
        if (s.handlers[i].Row != row) {
            s.handlers.erase(s.handlers.begin() + std::ptrdiff_t(i));
            continue;
        }
        const auto handler = s.handlers[i].Handler;
        if (handler(d)) {
            if (i < s.handlers.size())
                s.handlers.erase(s.handlers.begin() + std::ptrdiff_t(i));
            return;
        }
        ++i;
    }
    if (isMessage && d->property("holdsKeys").toBool()) {
        // A message that takes no key at first (a lost server's): its button, as a person does.
        if (QWidget *ok = d->findChild<QWidget *>(QStringLiteral("Button1")))
            Operator::Click(ok);
    } else if (isMessage) {
        Operator::Key(Qt::Key_Return);
    } else {
        s.messages << QStringLiteral("[dialog] ") + d->windowTitle() + QStringLiteral(" ") +
                          d->metaObject()->className();
        Operator::Key(Qt::Key_Escape);
    }
}

// Looks for a dialog to answer; runs from a timer, inside the dialog's own event loop. The
// answer itself runs from the event queue, not from the timer: what the answer sets off (a
// password accepted, a sign-in that shows a notice) may open a dialog in turn, and a timer
// is not run again while it is still inside its own call.
void answerDialogs()
{
    State &s = state();
    // A dialog that lives on (the program's rate dialog, the report chooser) is a new question
    // each time it shows: it is forgotten as soon as it is closed, even when no other dialog
    // opens before it shows again.
    s.answered.removeIf([](const QPointer<QWidget> &a) {
        if (a && !a->isVisible())
            a->setProperty("operatorSeen", false);
        return !a || !a->isVisible();
    });
    QWidget *d = QApplication::activeModalWidget();
    if (!d || !d->isVisible())
        return;
    for (const QPointer<QWidget> &a : std::as_const(s.answered))
        if (a == d)
            return;
    // Let it finish showing, as a person would.
    if (!d->property("operatorSeen").toBool()) {
        d->setProperty("operatorSeen", true);
        return;
    }
    s.answered.removeAll(nullptr);
    if (qEnvironmentVariableIsSet("VORNA_OPERATOR_TRACE"))
        qInfo("operator: dialog %s %s: %s (%d answers queued)", d->metaObject()->className(),
              qPrintable(d->windowTitle()), qPrintable(plain(dialogText(d))), int(s.handlers.size()));
    if (d->objectName() == QLatin1String("MsgDlg"))
        s.messages << plain(dialogText(d));
    s.answered << d;
    QMetaObject::invokeMethod(
        qApp,
        [dialog = QPointer<QWidget>(d)] {
            if (dialog && dialog->isVisible())
                answerDialog(dialog);
        },
        Qt::QueuedConnection);
}

// The database file the program works on: the run's copy until the operator opens or creates
// another folder on this workstation, which the reads then follow.
QString currentFolderFile()
{
    const State &s = state();
    if (!s.server.isEmpty() || DbName.isEmpty() || DbFolder.isEmpty())
        return s.folderFile;
    return QDir::cleanPath(QDir(DbFolder).filePath(DbName + DotDbExt));
}

QSqlDatabase readConnection()
{
    const QString name = QStringLiteral("operator-read");
    const QString file = currentFolderFile();
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen() && db.databaseName() == file)
            return db;
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
    db.setDatabaseName(file);
    db.setUserName(QStringLiteral("SYSDBA"));
    const QString server = state().readServer.isEmpty() ? state().server : state().readServer;
    if (!server.isEmpty()) {
        db.setHostName(server.section(QLatin1Char('/'), 0, 0));
        db.setPort(server.section(QLatin1Char('/'), 1).toInt());
        db.setPassword(QStringLiteral("quillbrix"));
    }
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UNICODE_FSS"));
    if (!db.open())
        qWarning("operator: cannot read the folder: %s", qPrintable(db.lastError().text()));
    return db;
}

void setEnvFolder(const char *var, const QString &path)
{
    QDir().mkpath(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv(var, QFile::encodeName(path));
}

} // namespace

void Operator::ReadThrough(const QString &Server)
{
    state().readServer = Server;
}

void Operator::Preset(const QString &Key, const QString &Name, const QString &Value)
{
    state().presets << QStringList{Key, Name, Value};
}

int Operator::RunOnServer(int argc, char **argv, const std::function<int(int, char **)> &tests,
                          const QString &Folder, const QString &Server)
{
    state().server = Server;
    return Run(argc, argv, tests, Folder);
}

int Operator::Run(int argc, char **argv, const std::function<int(int, char **)> &tests, const QString &Folder)
{
    State &s = state();
    // A home of the run's own: settings, data, caches and the runtime folder.
    QTemporaryDir home;
    if (!home.isValid()) {
        fprintf(stderr, "operator: no temporary folder\n");
        return 1;
    }
    s.home = &home;
    setEnvFolder("HOME", home.path());
    setEnvFolder("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")));
    setEnvFolder("XDG_DATA_HOME", home.filePath(QStringLiteral("data")));
    setEnvFolder("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")));
    setEnvFolder("XDG_RUNTIME_DIR", home.filePath(QStringLiteral("runtime")));
    setEnvFolder("TMPDIR", home.filePath(QStringLiteral("tmp")));
    Registry::setFileName(home.filePath(QStringLiteral("config/VORNA.ini")));
    for (const QStringList &p : s.presets)
        Registry::writeValue(p[0], p[1], p[2]);

    PrepareProgram();
    Application app(argc, argv);

    // The demo folder copy, as the README's demo command makes it.
    const QString demo = Folder.isEmpty()
                             ? QDir::cleanPath(TestFolder::binDir() + QStringLiteral("../tests/DEMO.QVB"))
                             : Folder;
    if (s.server.isEmpty()) {
        const QString folder = home.filePath(QStringLiteral("data/VORNA/Demo"));
        QDir().mkpath(folder);
        s.folderFile = folder + QStringLiteral("/DEMO.QVB");
        if (!QFile::copy(demo, s.folderFile)) {
            fprintf(stderr, "operator: cannot copy the demo folder %s\n", qPrintable(demo));
            return 1;
        }
        QFile::setPermissions(s.folderFile, QFile::ReadOwner | QFile::WriteOwner);
        RememberFolder(FolderOfDatabaseFile(s.folderFile));
    } else {
        // Shared with the other workstations: opened where it stands, through the server.
        s.folderFile = Folder;
        FolderLocation location = FolderOfDatabaseFile(Folder);
        location.server = s.server;
        RememberFolder(location);
    }

    // The files beside the program, copied for this run: what the program writes beside
    // itself (a report's query list, a template, the compressed template) stays here.
    const QString program = home.filePath(QStringLiteral("program"));
    if (!TestFolder::copyProgramFiles(program)) {
        fprintf(stderr, "operator: cannot copy the program's files to %s\n", qPrintable(program));
        return 1;
    }
    TMF::ProgramFolder = program + QLatin1Char('/');

    TMF *mf = CreateProgramObjects(app, registerAllModules);
    QCoreApplication::processEvents();

    s.watcher = new QTimer(&app);
    s.watcher->setInterval(20);
    QObject::connect(s.watcher, &QTimer::timeout, &app, [] { answerDialogs(); });
    s.watcher->start();

    const int rc = tests(argc, argv);

    s.watcher->stop();
    {
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("operator-read"), false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("operator-read"));
    delete mf;
    s.home = nullptr;
    return rc;
}

QString Operator::FolderFile()
{
    return currentFolderFile();
}

QVariant Operator::Value(const QString &sql)
{
    QSqlDatabase db = readConnection();
    // Each read sees what is committed now.
    db.transaction();
    QSqlQuery q(db);
    QVariant v;
    if (!q.exec(sql))
        qWarning("operator: %s\n%s", qPrintable(q.lastError().text()), qPrintable(sql));
    else if (q.next())
        v = q.value(0);
    q.finish();
    db.commit();
    return v;
}

QList<QVariantList> Operator::Rows(const QString &sql)
{
    QSqlDatabase db = readConnection();
    db.transaction();
    QList<QVariantList> rows;
    {
        QSqlQuery q(db);
        if (!q.exec(sql))
            qWarning("operator: %s\n%s", qPrintable(q.lastError().text()), qPrintable(sql));
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            rows << row;
        }
    }
    db.commit();
    return rows;
}

bool Operator::Exec(const QString &sql)
{
    QSqlDatabase db = readConnection();
    db.transaction();
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        qWarning("operator: %s\n%s", qPrintable(q.lastError().text()), qPrintable(sql));
        db.rollback();
        return false;
    }
    return db.commit();
}

// ---- Signing in ----------------------------------------------------------------------------

namespace
{
// Answers the password dialog as a person does: the user chosen in the list by typing its
// name, the password typed, Enter.
std::function<bool(QWidget *)> passwordAnswer(const QString &user, const QString &password, bool *seen)
{
    return [user, password, seen](QWidget *d) {
        auto *dialog = qobject_cast<TUserPassWordF *>(d);
        if (!dialog)
            return false;
        *seen = true;
        const int i = dialog->eUser->findText(user, Qt::MatchFixedString);
        if (i < 0) {
            qWarning("operator: no user %s in the sign-in list", qPrintable(user));
            Operator::Key(Qt::Key_Escape);
            return true;
        }
        Operator::FocusOn(dialog->eUser);
        dialog->eUser->setCurrentIndex(i);
        Operator::FocusOn(dialog->ePassWord);
        Operator::Type(password);
        Operator::Key(Qt::Key_Return);
        return true;
    };
}
} // namespace

bool Operator::SignIn(const QString &User, const QString &Password)
{
    State &s = state();
    if (!s.shown) {
        return SignInThrough(
            [&s] {
                s.shown = true;
                TMF *mf = MainWindow();
                mf->show();
                QApplication::setActiveWindow(mf);
                mf->activateWindow();
                (void)QTest::qWaitForWindowExposed(mf);
                return true;
            },
            User, Password);
    }
    return SignInThrough([] { return ClickButton(QStringLiteral("Changer d'utilisateur")); }, User, Password);
}

bool Operator::SignInThrough(const std::function<bool()> &Road, const QString &User, const QString &Password)
{
    State &s = state();
    bool seen = false;
    OnDialog(passwordAnswer(User, Password, &seen));
    if (!Road()) {
        if (!seen)
            s.handlers.clear();
        return false;
    }
    const bool signedIn = WaitFor([] { return DataSetsOpen && UserCode != 0; }, 30000);
    if (!signedIn)
        qWarning("operator: not signed in; messages: %s", qPrintable(s.messages.join(QStringLiteral(" | "))));
    if (!seen)
        s.handlers.clear();
    Settle(100);
    return signedIn;
}

bool Operator::ChangeUser(const QString &User, const QString &Password)
{
    return SignIn(User, Password);
}

// ---- Windows -------------------------------------------------------------------------------

TMF *Operator::MainWindow()
{
    return MF;
}

QWidget *Operator::ActiveWindow()
{
    return CurrentSheet ? CurrentSheet->Fenetre.data() : nullptr;
}

QString Operator::ActiveClass()
{
    return CurrentSheet ? CurrentSheet->Classe : QString();
}

QWidget *Operator::RibbonButton(const QString &Page, const QString &Button)
{
    TMF *mf = MainWindow();
    ::Ribbon *ribbon = mf ? mf->MainTab : nullptr;
    if (!ribbon)
        return nullptr;
    int index = -1;
    for (int i = 0; i < ribbon->count(); ++i)
        if (plain(ribbon->tabText(i)) == Page || ribbon->widget(i)->objectName() == Page)
            index = i;
    if (index < 0 || !ribbon->isTabVisible(index)) {
        qWarning("operator: no ribbon page %s", qPrintable(Page));
        return nullptr;
    }
    QTabBar *bar = ribbon->tabBar();
    Click(bar, bar->tabRect(index).center());
    Settle(20);
    QWidget *page = ribbon->widget(index);
    for (QToolButton *b : page->findChildren<QToolButton *>()) {
        if (plain(b->text()) != Button && b->objectName() != Button)
            continue;
        if (!b->isVisible() || !b->isEnabled()) {
            qWarning("operator: the ribbon button %s is %s", qPrintable(Button),
                     b->isVisible() ? "disabled" : "hidden");
            return nullptr;
        }
        return b;
    }
    qWarning("operator: no ribbon button %s on %s", qPrintable(Button), qPrintable(Page));
    return nullptr;
}

bool Operator::Ribbon(const QString &Page, const QString &Button)
{
    QWidget *b = RibbonButton(Page, Button);
    if (!b)
        return false;
    Click(b);
    Settle(50);
    return true;
}

bool Operator::Home(const QString &Button)
{
    TMF *mf = MainWindow();
    TqoTabsheet *home = mf ? mf->FindTab(QStringLiteral("TMenuFrame")) : nullptr;
    if (!home)
        return false;
    if (CurrentSheet != home) {
        QTabBar *bar = mf->WindowsPanel->tabBar();
        const int i = mf->WindowsPanel->indexOf(home);
        if (bar->isVisible() && i >= 0)
            Click(bar, bar->tabRect(i).center());
        Settle(50);
    }
    return ClickButton(Button, home->Fenetre);
}

bool Operator::Menu(const QString &Path)
{
    const QStringList parts = Path.split(QLatin1Char('/'));
    TMF *mf = MainWindow();
    if (!mf || parts.isEmpty())
        return false;
    // The first step: a button of the quick-access bar or of the main window.
    QWidget *first = nullptr;
    for (QAction *a : mf->QuickBar->actions())
        if (plain(a->text()) == parts.first() || plain(a->toolTip()) == parts.first())
            first = mf->QuickBar->widgetForAction(a);
    if (!first)
        first = Button(parts.first());
    if (!first) {
        qWarning("operator: no menu %s", qPrintable(parts.first()));
        return false;
    }
    Click(first);
    for (int i = 1; i < parts.size(); ++i) {
        if (!WaitFor([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; },
                     3000)) {
            qWarning("operator: no menu open for %s", qPrintable(parts.at(i)));
            return false;
        }
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QAction *found = nullptr;
        for (QAction *a : menu->actions())
            if (plain(a->text()) == parts.at(i))
                found = a;
        if (!found || !found->isEnabled()) {
            qWarning("operator: the menu item %s is %s", qPrintable(parts.at(i)),
                     found ? "disabled" : "missing");
            menu->close();
            return false;
        }
        menu->setActiveAction(found);
        Click(menu, menu->actionGeometry(found).center());
        Settle(30);
    }
    return true;
}

bool Operator::WaitForWindow(const QString &Class, int ms)
{
    return WaitFor([&] { return ActiveClass() == Class && ActiveWindow() && ActiveWindow()->isVisible(); },
                   ms);
}

// ---- Keyboard and mouse --------------------------------------------------------------------

namespace
{
// The offscreen platform gives the main window back no activation when a dialog closes, as a
// window manager would: the operator's keyboard goes to the main window whenever no dialog or
// list is open.
void keepMainWindowActive()
{
    TMF *mf = MF;
    if (!mf || !mf->isVisible() || QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
    if (QApplication::activeWindow() != mf) {
        QApplication::setActiveWindow(mf);
        QCoreApplication::processEvents();
    }
    if (!QApplication::focusWidget() && mf->focusWidget())
        mf->focusWidget()->setFocus(Qt::ActiveWindowFocusReason);
}

// The key a keyboard types a character with (Shift for a capital); Key_unknown beyond ASCII.
QKeyCombination keyOf(QChar C)
{
    if (C.isLetter() && C.unicode() < 128)
        return QKeyCombination(C.isUpper() ? Qt::ShiftModifier : Qt::NoModifier,
                               Qt::Key(Qt::Key_A + (C.toUpper().unicode() - 'A')));
    return QKeyCombination(C.unicode() < 128 ? Qt::Key(C.unicode()) : Qt::Key_unknown);
}

QWidget *keyTarget()
{
    keepMainWindowActive();
    if (QWidget *p = QApplication::activePopupWidget())
        return p->focusWidget() ? p->focusWidget() : p;
    if (QWidget *f = QApplication::focusWidget())
        return f;
    if (QWidget *m = QApplication::activeModalWidget())
        return m;
    return QApplication::activeWindow() ? QApplication::activeWindow() : MF;
}
} // namespace

QWidget *Operator::Focus()
{
    keepMainWindowActive();
    return QApplication::focusWidget();
}

void Operator::Type(const QString &Text)
{
    for (const QChar c : Text) {
        const QKeyCombination k = keyOf(c);
        // a capital beyond ASCII carries Shift too, as a keyboard types it
        const Qt::KeyboardModifiers mods = c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
        QTest::sendKeyEvent(QTest::Press, keyTarget(), k.key(), QString(c), mods);
        QTest::sendKeyEvent(QTest::Release, keyTarget(), k.key(), QString(c), mods);
    }
    QCoreApplication::processEvents();
}

void Operator::Key(int K, Qt::KeyboardModifiers Modifiers)
{
    QString text;
    if (K == Qt::Key_Return || K == Qt::Key_Enter)
        text = QStringLiteral("\r");
    else if (K == Qt::Key_Escape)
        text = QString(QChar(27));
    else if (K == Qt::Key_Tab)
        text = QStringLiteral("\t");
    else if (K == Qt::Key_Backspace)
        text = QString(QChar(8));
    else if (K < 0x80 && K >= 0x20)
        text = QString(QChar(K));
    // Keys of the numeric pad carry their modifier, as a keyboard sends them.
    QTest::sendKeyEvent(QTest::Press, keyTarget(), Qt::Key(K), text, Modifiers);
    QTest::sendKeyEvent(QTest::Release, keyTarget(), Qt::Key(K), text, Modifiers);
    QCoreApplication::processEvents();
}

// The display server's road into the program: a key queued there is taken when the program
// next reads its window system's events (never inside a wait that leaves the operator's input
// aside), with the others that arrived meanwhile, and reaches the window that has the keys
// then. Qt's platform interface, whose header Debian does not ship: the declaration of the one
// function used, as Qt's library exports it.
class QWindowSystemInterface
{
public:
    struct AsynchronousDelivery {
    };
    template <typename Delivery>
    static bool handleKeyEvent(QWindow *window, ulong timestamp, QEvent::Type t, int k,
                               Qt::KeyboardModifiers mods, const QString &text = QString(),
                               bool autorep = false, ushort count = 1);
};

namespace
{
QList<QKeyCombination> keysOf(const QString &Keys)
{
    QList<QKeyCombination> keys;
    for (int i = 0; i < Keys.size(); ++i) {
        const QChar c = Keys.at(i);
        if (c == QLatin1Char('{')) {
            const int end = Keys.indexOf(QLatin1Char('}'), i);
            const QKeySequence named = QKeySequence::fromString(Keys.mid(i + 1, end - i - 1));
            if (end < 0 || named.isEmpty()) {
                qWarning("TypeAhead: no key named in %s", qPrintable(Keys.mid(i)));
                return {};
            }
            keys << named[0];
            i = end;
            continue;
        }
        if (c == QLatin1Char('\r'))
            keys << QKeyCombination(Qt::Key_Return);
        else if (c == QLatin1Char('\t'))
            keys << QKeyCombination(Qt::Key_Tab);
        else if (c.unicode() < 128)
            keys << keyOf(c);
    }
    return keys;
}

QString textOf(QKeyCombination K)
{
    const int key = K.key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return QStringLiteral("\r");
    if (key == Qt::Key_Escape)
        return QString(QChar(27));
    if (key == Qt::Key_Tab)
        return QStringLiteral("\t");
    if (key == Qt::Key_Backspace)
        return QString(QChar(8));
    if (key >= 0x20 && key < 0x80 && !(K.keyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return K.keyboardModifiers() & Qt::ShiftModifier ? QString(QChar(key))
                                                         : QString(QChar(key)).toLower();
    return QString();
}
} // namespace

bool Operator::TypeAhead(const QString &Keys, int Gap, int ms)
{
    keepMainWindowActive();
    // times as a display server gives them: milliseconds of a clock that only goes on
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    const QList<QKeyCombination> keys = keysOf(Keys);
    if (keys.isEmpty())
        return false;
    ulong at = ulong(clock.elapsed()) + 1000;
    // typed into the window that has the keys now: a window that shows up later (a question)
    // never had them
    QWindow *to = QGuiApplication::focusWindow();
    // An open drop-down list takes the keys from its window without being the display's
    // window with the keys: they are addressed to that window, which hands them to the list
    // while it is open and to its own focused control once the list has closed.
    if (QWidget *list = QApplication::activePopupWidget(); list && list->parentWidget())
        to = list->parentWidget()->window()->windowHandle();
    if (!to)
        return false;
    for (const QKeyCombination k : keys) {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                to, at, type, k.key(), k.keyboardModifiers(), textOf(k));
        at += ulong(Gap);
    }
    // The last key taken: the program came to it once it had come to all before it.
    bool taken = false;
    struct Last : QObject {
        bool *Taken;
        ulong At;
        bool eventFilter(QObject *, QEvent *E) override
        {
            // its press, or the shortcut it ran (a question the shortcut asks has its release)
            if ((E->type() == QEvent::KeyPress || E->type() == QEvent::ShortcutOverride) &&
                static_cast<QKeyEvent *>(E)->timestamp() == At)
                *Taken = true;
            return false;
        }
    } last;
    last.Taken = &taken;
    last.At = at - ulong(Gap);
    qApp->installEventFilter(&last);
    const bool done = WaitFor([&taken] { return taken; }, ms);
    qApp->removeEventFilter(&last);
    return done;
}

void Operator::Enter(const QString &Text)
{
    Type(Text);
    Key(Qt::Key_Return);
}

void Operator::Click(QWidget *Control, QPoint Pos)
{
    if (!Control)
        return;
    if (Control->window() == MF)
        keepMainWindowActive();
    if (Pos.isNull())
        Pos = Control->rect().center();
    QTest::mouseClick(Control, Qt::LeftButton, Qt::NoModifier, Pos);
    QCoreApplication::processEvents();
}

void Operator::DoubleClick(QWidget *Control, QPoint Pos)
{
    if (!Control)
        return;
    if (Pos.isNull())
        Pos = Control->rect().center();
    QTest::mouseDClick(Control, Qt::LeftButton, Qt::NoModifier, Pos);
    QCoreApplication::processEvents();
}

void Operator::Drag(QWidget *Control, QPoint From, QPoint Offset)
{
    if (!Control)
        return;
    QPointer<QWidget> c(Control);
    QTest::mousePress(Control, Qt::LeftButton, Qt::NoModifier, From);
    if (c)
        QTest::mouseMove(Control, From + Offset);
    // A control that follows the pointer stands under it again: the button is let go there.
    if (c)
        QTest::mouseRelease(Control, Qt::LeftButton, Qt::NoModifier, From);
    QCoreApplication::processEvents();
}

bool Operator::ContextMenu(QWidget *Control, const QString &Item, QPoint Pos)
{
    if (!Control)
        return false;
    if (Pos.isNull())
        Pos = Control->rect().center();
    // The menu runs its own loop until an item is picked: the pick waits for it to open.
    bool picked = false;
    QTimer::singleShot(0, [&picked, Item] {
        picked = PickMenuItem(Item);
        // Nothing to pick: the operator closes the menu.
        if (!picked)
            if (QWidget *open = QApplication::activePopupWidget())
                open->close();
    });
    QTest::mouseClick(Control, Qt::RightButton, Qt::NoModifier, Pos);
    // The desktop follows a right click with the request for the control's menu.
    QContextMenuEvent request(QContextMenuEvent::Mouse, Pos, Control->mapToGlobal(Pos));
    QApplication::sendEvent(Control, &request);
    QCoreApplication::processEvents();
    return picked;
}

bool Operator::FocusOn(QWidget *Control)
{
    if (!Control || !Control->isVisible() || !Control->isEnabled())
        return false;
    // A click on a list opens it: the operator reaches a list with Tab instead.
    if (qobject_cast<QComboBox *>(Control) && !static_cast<QComboBox *>(Control)->isEditable())
        Control->setFocus(Qt::TabFocusReason);
    else
        Click(Control);
    if (!Control->hasFocus() && Control->focusPolicy() != Qt::NoFocus)
        Control->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    return Control->hasFocus() || Control->isAncestorOf(QApplication::focusWidget());
}

bool Operator::ShowTab(QTabWidget *Tabs, const QString &Caption)
{
    if (!Tabs)
        return false;
    const QString wanted = plain(Caption);
    for (int i = 0; i < Tabs->count(); ++i) {
        if (plain(Tabs->tabText(i)) != wanted)
            continue;
        if (!Tabs->isTabVisible(i) || !Tabs->isTabEnabled(i))
            return false;
        Click(Tabs->tabBar(), Tabs->tabBar()->tabRect(i).center());
        Settle(100);
        return Tabs->currentIndex() == i;
    }
    return false;
}

bool Operator::PickMenuItem(const QString &Item)
{
    if (!WaitFor([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; }, 3000)) {
        qWarning("operator: no menu for %s; active: %s", qPrintable(Item), qPrintable(ActiveClass()));
        return false;
    }
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    for (QAction *a : menu->actions()) {
        if (plain(a->text()) != plain(Item))
            continue;
        if (!a->isEnabled())
            return false;
        menu->setActiveAction(a);
        Click(menu, menu->actionGeometry(a).center());
        Settle(50);
        return true;
    }
    qWarning("operator: no menu item %s", qPrintable(Item));
    menu->close();
    return false;
}

QPoint Operator::CellPoint(TProGrid *Grid, int Row, int Column)
{
    const TDataSet *d = Grid->DataSource() ? Grid->DataSource()->DataSet() : nullptr;
    // Rows are counted from the first one the grid paints, as a person sees them.
    const int top = Grid->DataLink && Grid->DataLink->Active() ? Grid->DataLink->FirstRecord() : 0;
    const int current = d ? d->RecNo() - 1 - top : -1;
    Row -= top;
    int y = Grid->PaintedTitleHeight();
    for (int r = 0; r < Row; ++r)
        y += r == current ? Grid->CurrentRowHeight() : Grid->RowHeight();
    y += (Row == current ? Grid->CurrentRowHeight() : Grid->RowHeight()) / 2;
    return QPoint(Grid->ColumnLeft(Column) + 8, y);
}

bool Operator::ClickRow(TProGrid *Grid, const QString &Field, const QVariant &Value, int Column, bool Double)
{
    TDataSet *d = Grid && Grid->DataSource() ? Grid->DataSource()->DataSet() : nullptr;
    if (!d || !d->Active())
        return false;
    int row = -1, i = 0;
    const int at = d->RecNo();
    d->DisableControls();
    for (d->First(); !d->Eof(); d->Next(), ++i)
        if (d->FieldByName(Field)->Value() == Value) {
            row = i;
            break;
        }
    d->MoveBy(at - d->RecNo());
    d->EnableControls();
    if (row < 0)
        return false;
    const QPoint p = CellPoint(Grid, row, Column);
    if (Double)
        DoubleClick(Grid->viewport(), p);
    else
        Click(Grid->viewport(), p);
    Settle(50);
    return true;
}

bool Operator::MainWindowActive()
{
    if (!QApplication::activeWindow() && !QApplication::activeModalWidget()) {
        QApplication::setActiveWindow(MainWindow());
        Settle(50);
    }
    return QApplication::activeWindow() == MainWindow();
}

QWidget *Operator::Button(const QString &Caption, QWidget *Within)
{
    QWidget *root = Within;
    if (!root)
        root = QApplication::activeModalWidget();
    if (!root)
        root = MainWindow();
    if (!root)
        return nullptr;
    const QString wanted = plain(Caption);
    QWidget *byTip = nullptr;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!isButton(w) || !w->isVisible())
            continue;
        if (captionOf(w) == wanted)
            return w;
        if (!byTip && (plain(w->toolTip()).startsWith(wanted) || w->objectName() == Caption))
            byTip = w;
    }
    if (auto *bar = qobject_cast<TMF *>(root) ? MainWindow()->QuickBar : nullptr)
        for (QAction *a : bar->actions())
            if (plain(a->text()) == wanted && !byTip)
                byTip = bar->widgetForAction(a);
    return byTip;
}

bool Operator::ClickButton(const QString &Caption, QWidget *Within)
{
    QWidget *b = Button(Caption, Within);
    if (!b) {
        qWarning("operator: no button %s", qPrintable(Caption));
        return false;
    }
    if (!b->isEnabled()) {
        qWarning("operator: the button %s is disabled", qPrintable(Caption));
        return false;
    }
    Click(b);
    Settle(30);
    return true;
}

// ---- Dialogs -------------------------------------------------------------------------------

void Operator::OnDialog(const std::function<bool(QWidget *)> &Handler)
{
    state().handlers.push_back({Handler, currentRow()});
}

std::shared_ptr<bool> Operator::ChooseReport(const QString &Report)
{
    auto chosen = std::make_shared<bool>(false);
    OnDialog([Report, chosen](QWidget *d) {
        auto *reports = d->findChild<QListWidget *>(QStringLiteral("Etats"));
        if (!reports || reports->count() == 0)
            return false;
        QListWidgetItem *item = reports->item(0);
        if (!Report.isEmpty()) {
            const QList<QListWidgetItem *> found = reports->findItems(Report, Qt::MatchExactly);
            if (found.isEmpty())
                return false;
            item = found.first();
        }
        Click(reports->viewport(), reports->visualItemRect(item).center());
        *chosen = true;
        return ClickButton(QStringLiteral("Imprimer - F11"), d);
    });
    return chosen;
}

void Operator::Answer(const QString &Part, int Result)
{
    OnDialog([Part, Result](QWidget *d) {
        if (d->objectName() != QLatin1String("MsgDlg") || !plain(dialogText(d)).contains(plain(Part)))
            return false;
        QWidget *b = d->findChild<QWidget *>(QStringLiteral("Button%1").arg(Result));
        if (!b) {
            qWarning("operator: the message has no button %d", Result);
            return false;
        }
        Operator::Click(b);
        return true;
    });
}

QStringList Operator::Messages()
{
    return state().messages;
}

void Operator::ClearMessages()
{
    state().messages.clear();
}

QString Operator::OpenDialogText()
{
    QWidget *d = openDialog();
    return d ? plain(dialogText(d)) : QString();
}

// ---- Printing ------------------------------------------------------------------------------

namespace
{
QString printFolder()
{
    return QDir(state().home->path()).filePath(QStringLiteral("printed"));
}
} // namespace

void Operator::PrintToFiles()
{
    QDir().mkpath(printFolder());
    Service<IReportRunner>::Get()->RouteOutputToPdf(printFolder());
}

QStringList Operator::Printed()
{
    return QDir(printFolder()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
}

QString Operator::PrintedPath(const QString &File)
{
    return QDir(printFolder()).filePath(File);
}

QString Operator::PrintedText(const QString &File)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QDir(printFolder()).filePath(File), QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// ---- Time ----------------------------------------------------------------------------------

void Operator::Settle(int ms)
{
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } while (t.elapsed() < ms);
}

bool Operator::WaitFor(const std::function<bool()> &Condition, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!Condition()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qSleep(2);
    }
    return true;
}

void Operator::Shot(const QString &Name)
{
    const QString dir = qEnvironmentVariable("VORNA_SHOTS");
    if (dir.isEmpty() || !MainWindow())
        return;
    QDir().mkpath(dir);
    Settle(100);
    MainWindow()->grab().save(QDir(dir).filePath(Name + QStringLiteral(".png")));
}
