// The main window as an operator first sees it: the home screen, or two business
// windows open in tabs (stand-ins with a few fields and a navigator).
//   mainwindow [--tabs] [--shot FILE.png]

#include "core/mainwindow/Application.h"
#include "core/contracts/FormRegistry.h"
#include "core/datamodule/Globals.h"
#include "core/mainwindow/NavigatorBar.h"
#include "core/mainwindow/NavigatorLink.h"
#include "core/mainwindow/Ribbon.h"
#include "core/mainwindow/TMF.h"
#include "core/mainwindow/TMenuFrame.h"
#include "tests/support/ProgramStart.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QToolButton>
#include <QTimer>

namespace
{
class DemoNavigator : public QObject, public NavigatorLink
{
public:
    explicit DemoNavigator(QObject *parent) : QObject(parent) { setObjectName(QStringLiteral("Navigator")); }
    QString Caption() const override { return QString(); }
    bool HasDataSource() const override { return true; }
    quint32 VisibleBtns() const override
    {
        using namespace NavAction;
        return Bit(First) | Bit(Prior) | Bit(Next) | Bit(Last) | Bit(Insert) | Bit(Delete) | Bit(Edit) |
               Bit(Post) | Bit(Cancel) | Bit(Search) | Bit(Filter) | Bit(Print) | Bit(Options);
    }
    // A subset of the visible buttons, matching a list resting on its first record: First and
    // Prior are off because nothing comes before it, Post and Cancel because no edit is open.
    quint32 ActiveButtons() const override
    {
        using namespace NavAction;
        return Bit(Next) | Bit(Last) | Bit(Insert) | Bit(Delete) | Bit(Edit) | Bit(Search);
    }
    void ChData(int) override {}
    void LaTouche(QObject *, int &, Qt::KeyboardModifiers) override {}
    // The handler can be dropped because both button sets are constant, so there is never a change
    // to report.
    void SetButtonSetChangedHandler(std::function<void()>) override {}
};

// Builds one labelled line edit per name, plus a notes box. The fields and the navigator are
// children of the form and are deleted with it, which is why the navigator's pointer is not kept.
QWidget *DemoForm(const QString &caption, const QStringList &fields, QWidget *parent)
{
    auto *f = new QWidget(parent);
    f->setWindowTitle(caption);
    auto *l = new QFormLayout(f);
    for (const QString &name : fields)
        l->addRow(name, new QLineEdit(f));
    l->addRow(QStringLiteral("Observations"), new QPlainTextEdit(f));
    new DemoNavigator(f);
    return f;
}
} // namespace

int main(int argc, char **argv)
{
    InitFileKinds();
    Application app(argc, argv);
    const QStringList args = app.arguments();
    const bool tabs = args.contains(QStringLiteral("--tabs"));
    const int shotAt = args.indexOf(QStringLiteral("--shot"));
    // The program name is argument 0, so a real match is at least 1. If --shot comes last, value()
    // returns an empty string and the run stays interactive.
    const QString shot = shotAt > 0 ? args.value(shotAt + 1) : QString();

    // The factories are registered under the same names that OpenWindow is given below, so they
    // must be in place before those calls.
    FormRegistry::instance().registerForm(QStringLiteral("TProductsF"), [](QWidget *p) {
        return DemoForm(QStringLiteral("Produits"),
                        {QStringLiteral("Référence"), QStringLiteral("Désignation"),
                         QStringLiteral("Famille"), QStringLiteral("Prix de vente")},
                        p);
    });
    FormRegistry::instance().registerForm(QStringLiteral("TClientsF"), [](QWidget *p) {
        return DemoForm(QStringLiteral("Clients"),
                        {QStringLiteral("Code"), QStringLiteral("Raison sociale"), QStringLiteral("Adresse"),
                         QStringLiteral("Téléphone")},
                        p);
    });

    // Set before the window is shown, because the flag governs what happens on show.
    TMF::StartSequenceOnShow = false;
    TMF mf;
    mf.resize(1324, 760);
    mf.show();
    mf.MenuPrincipal();
    MenuFrame->PrepareText(QStringLiteral("Bienvenue"));
    if (tabs) {
        // As the administrator sees it.
        for (QToolButton *b : mf.RibbonButtons())
            b->setEnabled(true);
        mf.OpenWindow(QStringLiteral("TProductsF"));
        mf.OpenWindow(QStringLiteral("TClientsF"));
        mf.MainTab->SetPageVisible(QStringLiteral("TestPage"), false);
        mf.MainTab->SetActivePage(QStringLiteral("tbFichiers"));
        mf.MainTab->Expand();
        mf.InfoPanel->setText(QStringLiteral("Dernier prix de vente : 120,00"));
    }
    if (!shot.isEmpty()) {
        // The timer can fire only once app.exec() is running, which leaves 800 ms of event
        // handling for layout and painting. The path is copied into the lambda, and exit(0)
        // becomes the value that exec returns.
        QTimer::singleShot(800, &mf, [&mf, shot] {
            mf.grab().save(shot);
            QCoreApplication::exit(0);
        });
    }
    const int rc = app.exec();
    // Nobody is signed in: the window closes without a question.
    return rc;
}
