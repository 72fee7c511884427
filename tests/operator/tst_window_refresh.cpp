#include "tests/support/Operator.h"

#include "components/qoSpeedButton.h"
#include "core/mainwindow/NavigatorBar.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/contracts/FormRegistry.h"
#include "core/datamodule/TDM.h"
#include "core/mainwindow/TMF.h"
#include "core/mainwindow/WindowInput.h"
#include "documents/payments/PaymentForms.h"
#include "platform/data/SqlDataSet.h"
#include "platform/data/Statements.h"
#include "sales/documents/SalesEditor.h"
#include "stock/products/Products.h"

#include <QHash>
#include <QSet>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

// A window opened, or its tab shown again: the shared lists it shows are read once each (the
// steps of a window and of its families name the same lists, and the tab change and the opening
// both ran them), and the main window is never disabled meanwhile (disabling it restyled and
// repainted every widget it holds) while it still takes the operator's keys afterwards.
class TestWindowRefresh : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sharedListsReadOnce_data();
    void sharedListsReadOnce();
    void aListReadAgainWhenItsTableChanged();
    void aPageListReadWhenThePageIsShown();
    void documentListsReadWithTheDocumentPage_data();
    void documentListsReadWithTheDocumentPage();
    void productionReadsItsRecipesOnce();
    void paymentListReadWhenItsTabComesBack_data();
    void paymentListReadWhenItsTabComesBack();
    void windowsReReadOnReturnOfferTheirData_data();
    void windowsReReadOnReturnOfferTheirData();
    void openingDrawsTheBarOnce_data();
    void openingDrawsTheBarOnce();
};

namespace
{
// Counts what the main window goes through while Action runs: the statements sent, by text,
// and the changes of its enabled state.
class Watch : public QObject
{
public:
    QHash<QString, int> sent;
    int enabledChanges = 0;
    // Told of each statement as it is sent (another workstation's work slipped in between).
    std::function<void(const QString &Sql)> OnSent;

    void Run(const std::function<void()> &Action)
    {
        sent.clear();
        enabledChanges = 0;
        Operator::MainWindow()->installEventFilter(this);
        Statements::Watch([this](const QString &Sql) {
            ++sent[Sql.simplified()];
            if (OnSent)
                OnSent(Sql);
        });
        Action();
        Operator::Settle(100);
        Statements::Watch({});
        Operator::MainWindow()->removeEventFilter(this);
    }

    // The statements sent that read Table.
    int Reads(const QString &Table) const
    {
        const QRegularExpression from(QStringLiteral("^SELECT \\* FROM %1\\b").arg(Table),
                                      QRegularExpression::CaseInsensitiveOption);
        int n = 0;
        for (auto it = sent.cbegin(); it != sent.cend(); ++it)
            if (it.key().contains(from))
                n += it.value();
        return n;
    }

    // The statements sent whose text matches Pattern.
    int Sent(const QString &Pattern) const
    {
        const QRegularExpression re(Pattern, QRegularExpression::CaseInsensitiveOption);
        int n = 0;
        for (auto it = sent.cbegin(); it != sent.cend(); ++it)
            if (it.key().contains(re))
                n += it.value();
        return n;
    }

    // The shared lists' statements sent more than once.
    QStringList Repeated() const
    {
        static const QRegularExpression shared(
            QStringLiteral("FROM (MP|DEPOTS|COULEURS|TAILLE|MARQUES|TIC|FAMILLE|CLIENTS|PX|PFX|LOTS)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        QStringList twice;
        for (auto it = sent.cbegin(); it != sent.cend(); ++it)
            if (it.value() > 1 && it.key().contains(shared) && !it.key().contains(u'?'))
                twice << QStringLiteral("%1 x %2").arg(it.value()).arg(it.key().left(120));
        return twice;
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == Operator::MainWindow() && e->type() == QEvent::EnabledChange)
            ++enabledChanges;
        return false;
    }
};
} // namespace

void TestWindowRefresh::initTestCase()
{
    // Depots and packagings on, so that the windows show their depot lists; production too.
    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET MODULES = BIN_OR(COALESCE(MODULES, 0), 74)")));
    QVERIFY(Operator::SignIn());
}

void TestWindowRefresh::sharedListsReadOnce_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("caption");
    QTest::newRow("products") << "Fichiers"
                              << "Produits"
                              << "TProductsF"
                              << "Produits";
    QTest::newRow("internal transfers") << "Documents d'achat"
                                        << "Bon de dotation"
                                        << "TDotation"
                                        << "Transferts inetrnes";
}

void TestWindowRefresh::sharedListsReadOnce()
{
    QFETCH(QString, page);
    QFETCH(QString, button);
    QFETCH(QString, windowClass);
    QFETCH(QString, caption);
    Operator::ClearMessages();
    Watch watch;

    watch.Run([&] { QVERIFY(Operator::Ribbon(page, button)); });
    QVERIFY(Operator::WaitForWindow(windowClass));
    QVERIFY2(watch.Repeated().isEmpty(), qPrintable(watch.Repeated().join(u'\n')));
    QCOMPARE(watch.enabledChanges, 0);

    // Another window, then back on the tab, by the tab and by the ribbon.
    QVERIFY(Operator::Ribbon(QStringLiteral("Documents de vente"), QStringLiteral("Clients")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TClientsF")));
    watch.Run([&] { QVERIFY(Operator::ShowTab(Operator::MainWindow()->WindowsPanel, caption)); });
    QCOMPARE(Operator::ActiveClass(), windowClass);
    QVERIFY2(watch.Repeated().isEmpty(), qPrintable(watch.Repeated().join(u'\n')));
    QCOMPARE(watch.enabledChanges, 0);

    QVERIFY(Operator::Ribbon(QStringLiteral("Documents de vente"), QStringLiteral("Clients")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TClientsF")));
    watch.Run([&] { QVERIFY(Operator::Ribbon(page, button)); });
    QCOMPARE(Operator::ActiveClass(), windowClass);
    QVERIFY2(watch.Repeated().isEmpty(), qPrintable(watch.Repeated().join(u'\n')));
    QCOMPARE(watch.enabledChanges, 0);

    // The main window takes input again: the bar's close key closes the window.
    QVERIFY(MainWindowInput::Taken());
    const int tabs = Operator::MainWindow()->TabCount();
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
    QVERIFY(Operator::WaitFor([tabs] { return Operator::MainWindow()->TabCount() < tabs; }, 5000));
    QCOMPARE(Operator::Messages(), QStringList());
}

// The payment modes' list, shown by every window: not read again while its table stands as it
// was, read again once another workstation changed it (a row written over with its own values is
// a change all the same).
void TestWindowRefresh::aListReadAgainWhenItsTableChanged()
{
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(QStringLiteral("Fichiers"), QStringLiteral("Produits")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TProductsF")));
    QVERIFY(Operator::Ribbon(QStringLiteral("Documents de vente"), QStringLiteral("Clients")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TClientsF")));
    QTabWidget *tabs = Operator::MainWindow()->WindowsPanel;
    const QString customers = tabs->tabText(tabs->currentIndex()).remove(u'&');
    Watch watch;

    watch.Run([&] { QVERIFY(Operator::ShowTab(tabs, QStringLiteral("Produits"))); });
    QCOMPARE(Operator::ActiveClass(), QStringLiteral("TProductsF"));
    QCOMPARE(watch.Reads(QStringLiteral("MP")), 0);

    QVERIFY(Operator::Exec(QStringLiteral("UPDATE MP SET MPAIEMENT = MPAIEMENT WHERE CODE = (SELECT "
                                          "MIN(CODE) FROM MP WHERE CODE <> 2147483647)")));
    watch.Run([&] { QVERIFY(Operator::ShowTab(tabs, customers)); });
    QCOMPARE(Operator::ActiveClass(), QStringLiteral("TClientsF"));
    QCOMPARE(watch.Reads(QStringLiteral("MP")), 1);

    watch.Run([&] { QVERIFY(Operator::ShowTab(tabs, QStringLiteral("Produits"))); });
    QCOMPARE(watch.Reads(QStringLiteral("MP")), 0);
    QCOMPARE(Operator::Messages(), QStringList());
}

// The products window's first screen shows none of the shared lists of its pages (products,
// packaging, depots, suppliers, brands, colours, sizes, other taxes): its opening does not read
// them, even changed meanwhile. The depot and the brand another workstation renamed meanwhile
// are shown by the "Définitions" page once it is shown, and again when the tab comes back after
// a second rename; the brand's second rename is committed right after this workstation read
// the brands for the page, and is still seen when the tab comes back.
void TestWindowRefresh::aPageListReadWhenThePageIsShown()
{
    Operator::ClearMessages();
    QTabWidget *tabs = Operator::MainWindow()->WindowsPanel;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i).remove(u'&') == QLatin1String("Produits")) {
            QVERIFY(Operator::ShowTab(tabs, QStringLiteral("Produits")));
            QWidget *old = Operator::ActiveWindow();
            Operator::Click(Operator::MainWindow()->ShortCuts->CloseBtn);
            QVERIFY(Operator::WaitFor([old] { return Operator::ActiveWindow() != old; }, 5000));
            break;
        }
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO CLIENTS (CODE, RSOUNOM, PRINCIPAL, FRCLT, TFX) VALUES "
                                          "(3901, 'Réserve du quai', 'DEP1', 3, 0)")));
    QVERIFY(
        Operator::Exec(QStringLiteral("INSERT INTO MARQUES (CODE, MARQUE) VALUES (3931, 'Maison du thé')")));
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE PRODUITS SET DEPOT = 3901, MARQUE = 3931")));
    // the depots' list read by another window, with the depot's first name
    QVERIFY(Operator::Ribbon(QStringLiteral("Documents d'achat"), QStringLiteral("Bon de dotation")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TDotation")));
    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE CLIENTS SET RSOUNOM = 'Réserve du port' WHERE CODE = 3901")));

    Watch watch;
    watch.Run([] {
        QVERIFY(Operator::Ribbon(QStringLiteral("Fichiers"), QStringLiteral("Produits")));
        QVERIFY(Operator::WaitForWindow(QStringLiteral("TProductsF")));
    });
    auto *card = Operator::Active<TProductsF>();
    QVERIFY(card);
    QCOMPARE(watch.Sent(QStringLiteral("FROM DEPOTS\\b")), 0);
    QCOMPARE(watch.Sent(QStringLiteral("^SELECT \\* FROM PX\\b")), 0);
    QCOMPARE(watch.Sent(QStringLiteral("FROM PRODUITS WHERE NATURE=2")), 0);
    QCOMPARE(watch.Sent(QStringLiteral("FROM CLIENTS A WHERE \\(A.FRCLT IN \\(-1")), 0);
    for (const char *table : {"MARQUES", "COULEURS", "TAILLE", "TIC"})
        QVERIFY2(watch.Reads(QString::fromLatin1(table)) == 0, table);

    bool brandsRead = false, renamed = false;
    watch.OnSent = [&](const QString &Sql) {
        if (brandsRead && !renamed)
            renamed = Operator::Exec(
                QStringLiteral("UPDATE MARQUES SET MARQUE = 'Maison du café' WHERE CODE = 3931"));
        brandsRead = brandsRead || Sql.simplified().startsWith(QLatin1String("SELECT * FROM MARQUES"));
    };
    watch.Run([&] { QVERIFY(Operator::ShowTab(card->PageInfos, QStringLiteral("Définitions"))); });
    watch.OnSent = nullptr;
    QVERIFY(brandsRead);
    QVERIFY(renamed);
    auto *depot = card->findChild<QLineEdit *>(QStringLiteral("eDepotDefaut"));
    QVERIFY(depot);
    QTRY_COMPARE(depot->text(), QStringLiteral("Réserve du port"));
    auto *brand = card->findChild<QLineEdit *>(QStringLiteral("eMarque"));
    QVERIFY(brand);
    QCOMPARE(brand->text(), QStringLiteral("Maison du thé"));

    QVERIFY(
        Operator::Exec(QStringLiteral("UPDATE CLIENTS SET RSOUNOM = 'Réserve du canal' WHERE CODE = 3901")));
    QVERIFY(Operator::Ribbon(QStringLiteral("Documents de vente"), QStringLiteral("Clients")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TClientsF")));
    QVERIFY(Operator::ShowTab(tabs, QStringLiteral("Produits")));
    QCOMPARE(Operator::ActiveClass(), QStringLiteral("TProductsF"));
    QTRY_COMPARE(depot->text(), QStringLiteral("Réserve du canal"));
    QTRY_COMPARE(brand->text(), QStringLiteral("Maison du café"));
    QCOMPARE(Operator::Messages(), QStringList());
}

// A sales document window opens on its list, which shows none of the shared lists its steps
// name (tariffs, tills, lots, the long delegates' list...): they are not read then. The tariff
// another workstation added meanwhile is known to the document page once it is shown, and a
// tariff added while the tab is away is known again when the tab comes back on that page.
void TestWindowRefresh::documentListsReadWithTheDocumentPage_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<int>("tariff");
    QTest::newRow("invoices") << "Factures"
                              << "TFactureF" << 3911;
    QTest::newRow("delivery notes") << "Bon de livraison"
                                    << "TBLF" << 3921;
}

void TestWindowRefresh::documentListsReadWithTheDocumentPage()
{
    QFETCH(QString, button);
    QFETCH(QString, windowClass);
    QFETCH(int, tariff);
    Operator::ClearMessages();
    const auto known = [](int Code) {
        return DM->TPrix->Active() && DM->TPrix->Locate(QStringLiteral("CODE"), Code);
    };
    const auto addTariff = [](int Code) {
        return Operator::Exec(
            QStringLiteral(
                "INSERT INTO TPRIX (CODE, LIBELLE, NATURE, TVA, TIC) VALUES (%1, 'Tarif %1', 0, 0, 0)")
                .arg(Code));
    };

    Watch watch;
    watch.Run([&] {
        QVERIFY(Operator::Ribbon(QStringLiteral("Documents de vente"), button));
        Operator::Settle(50);
        if (Operator::ActiveClass() != windowClass)
            Operator::PickMenuItem(QStringLiteral("Facturation"));
        QVERIFY2(Operator::WaitForWindow(windowClass), qPrintable(Operator::ActiveClass()));
    });
    auto *w = Operator::Active<TSalesEditor>();
    QVERIFY(w);
    QCOMPARE(w->Pages->currentIndex(), 0);
    QTabWidget *tabs = Operator::MainWindow()->WindowsPanel;
    const QString caption = tabs->tabText(tabs->currentIndex()).remove(u'&');
    for (const char *table : {"TPRIX", "CAISSES", "PFX", "COULEURS", "MARQUES"})
        QVERIFY2(watch.Reads(QString::fromLatin1(table)) == 0, table);
    QCOMPARE(watch.Sent(QStringLiteral("FROM CLIENTS WHERE \\(FRCLT IN \\(2, 3, 6\\)\\)")), 0);

    QVERIFY(addTariff(tariff));
    QVERIFY(!known(tariff));
    Operator::MainWindowActive();
    Operator::Key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    Operator::Settle(100);
    QCOMPARE(w->Pages->currentIndex(), 1);
    QVERIFY(known(tariff));

    // Away and back on the document page: what changed meanwhile is read again.
    QVERIFY(Operator::Ribbon(QStringLiteral("Documents de vente"), QStringLiteral("Clients")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TClientsF")));
    QVERIFY(addTariff(tariff + 1));
    QVERIFY(Operator::ShowTab(tabs, caption));
    QCOMPARE(Operator::ActiveClass(), windowClass);
    QVERIFY(known(tariff + 1));

    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(u'\n')));

    // the new document abandoned ("Oui" to the question)
    Operator::Answer(QStringLiteral("abandonner"), 6);
    Operator::MainWindowActive();
    Operator::Key(Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    Operator::Settle(100);
}

// The production orders' window reads the recipes once as it opens (the window, then the main
// window's steps for its tab, both read them), and once again when its tab comes back; the
// current order's lines once as it opens (the list's opening, then the window, read them).
void TestWindowRefresh::productionReadsItsRecipesOnce()
{
    Operator::ClearMessages();
    Watch watch;
    watch.Run([&] {
        QVERIFY(Operator::Ribbon(QStringLiteral("Stock"), QStringLiteral("Production")));
        QVERIFY(Operator::WaitForWindow(QStringLiteral("TFabF")));
    });
    QCOMPARE(watch.Reads(QStringLiteral("FORMULES")), 1);
    QCOMPARE(watch.Reads(QStringLiteral("P_FAB")), 1);
    // and the current order's lines and their consumption once
    for (const char *table : {"DETAILSFABRICATION", "KITFAB", "RESSOURCESFABRICATION"})
        QCOMPARE(watch.Reads(QString::fromLatin1(table)), 1);
    QTabWidget *tabs = Operator::MainWindow()->WindowsPanel;
    const QString caption = tabs->tabText(tabs->currentIndex()).remove(u'&');

    QVERIFY(Operator::Ribbon(QStringLiteral("Documents de vente"), QStringLiteral("Clients")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TClientsF")));
    watch.Run([&] { QVERIFY(Operator::ShowTab(tabs, caption)); });
    QCOMPARE(Operator::ActiveClass(), QStringLiteral("TFabF"));
    QCOMPARE(watch.Reads(QStringLiteral("FORMULES")), 1);
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(u'\n')));
}

// A list of payments shows what another workstation entered meanwhile once its tab comes back.
void TestWindowRefresh::paymentListReadWhenItsTabComesBack_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("payment");
    QTest::newRow("customers") << "Documents de vente"
                               << "Règlements client"
                               << "TRGC"
                               << "INSERT INTO REGLEMENT_C (CODE, NUMERO, TIERS, OPDATE, RECU, RENDU, "
                                  "OBSERVATION) VALUES (3941, 3941, 1001, CURRENT_DATE, 12, 0, '%1')";
    QTest::newRow("suppliers") << "Documents d'achat"
                               << "Règlements fournisseur"
                               << "TRGF"
                               << "INSERT INTO REGLEMENT_F (CODE, NUMERO, TIERS, OPDATE, MONTANT, "
                                  "OBSERVATION) VALUES (3942, 3942, 2001, CURRENT_DATE, 12, '%1')";
}

void TestWindowRefresh::paymentListReadWhenItsTabComesBack()
{
    QFETCH(QString, page);
    QFETCH(QString, button);
    QFETCH(QString, windowClass);
    QFETCH(QString, payment);
    Operator::ClearMessages();
    QVERIFY(Operator::Ribbon(page, button));
    QVERIFY(Operator::WaitForWindow(windowClass));
    auto *list = Operator::Active<TPaymentList>();
    QVERIFY(list);
    QTabWidget *tabs = Operator::MainWindow()->WindowsPanel;
    const QString caption = tabs->tabText(tabs->currentIndex()).remove(u'&');
    const QString observation = QStringLiteral("Versement du quai (%1)").arg(windowClass);
    const auto shown = [&] {
        return list->RG->Active() && list->RG->Locate(QStringLiteral("OBSERVATION"), observation);
    };
    QVERIFY(!shown());

    QVERIFY(Operator::Ribbon(QStringLiteral("Documents de vente"), QStringLiteral("Clients")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TClientsF")));
    QVERIFY(Operator::Exec(payment.arg(observation)));
    QVERIFY(Operator::ShowTab(tabs, caption));
    QCOMPARE(Operator::ActiveClass(), windowClass);
    QVERIFY(shown());
    QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(u'\n')));
}

// Every window whose class the main window's rules re-read when its tab comes back (its own
// list, the record it shows, a routine of its own) offers the main window what those rules ask:
// a window that does not is never re-read, and shows what another workstation changed only once
// it is opened again.
void TestWindowRefresh::windowsReReadOnReturnOfferTheirData_data()
{
    QTest::addColumn<QString>("windowClass");
    FormRegistry &forms = FormRegistry::instance();
    QStringList classes = forms.classNames();
    classes.sort();
    for (const RefreshRule &rule : forms.refreshRules()) {
        if (rule.Window.empty())
            continue;
        for (const QString &c : std::as_const(classes))
            if (forms.isOfClass(c, QString::fromLatin1(rule.Class)))
                QTest::newRow(qPrintable(c + QLatin1String(" (") + QString::fromLatin1(rule.Class) + u')'))
                    << c;
    }
}

void TestWindowRefresh::windowsReReadOnReturnOfferTheirData()
{
    QFETCH(QString, windowClass);
    std::unique_ptr<QWidget> form(FormRegistry::instance().create(windowClass, nullptr));
    QVERIFY(form);
    QVERIFY2(BusinessFormOf(form.get()), qPrintable(form->metaObject()->className()));
}

// A window opened from the ribbon draws the bar over it (its caption and buttons follow the
// window) and the row of tabs with the window: not half done at a pause of the opening, before
// the window is drawn, nor the tabs once more after it.
void TestWindowRefresh::openingDrawsTheBarOnce_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("windowClass");
    QTest::newRow("products") << "Fichiers"
                              << "Produits"
                              << "TProductsF";
    QTest::newRow("customers") << "Documents de vente"
                               << "Clients"
                               << "TClientsF";
    QTest::newRow("invoices") << "Documents de vente"
                              << "Factures"
                              << "TFactureF";
    QTest::newRow("internal transfers") << "Documents d'achat"
                                        << "Bon de dotation"
                                        << "TDotation";
}

void TestWindowRefresh::openingDrawsTheBarOnce()
{
    QFETCH(QString, page);
    QFETCH(QString, button);
    QFETCH(QString, windowClass);
    Operator::ClearMessages();
    TMF *mf = Operator::MainWindow();
    // Opened afresh, not brought forward from a tab of an earlier test.
    mf->CloseAllWindows();
    QCOMPARE(mf->TabCount(), 1);
    QWidget *clicked = Operator::RibbonButton(page, button);
    QVERIFY(clicked);
    Operator::Settle(200);
    // What each drawing of the main window (a pass of its repaint) draws: "bar", "tabs",
    // "window" (the panel's pages).
    struct Paints : QObject {
        QObject *Main = nullptr, *Bar = nullptr, *Tabs = nullptr;
        QList<QSet<QString>> Passes{{}};
        bool eventFilter(QObject *O, QEvent *E) override
        {
            if (O == Main && E->type() == QEvent::UpdateRequest)
                Passes << QSet<QString>();
            else if (E->type() == QEvent::Paint)
                Passes.last() << (O == Bar    ? QStringLiteral("bar")
                                  : O == Tabs ? QStringLiteral("tabs")
                                              : QStringLiteral("window"));
            return false;
        }
        QString Text() const
        {
            QStringList t;
            for (const QSet<QString> &p : Passes)
                if (!p.isEmpty())
                    t << QStringList(p.values()).join(u'+');
            return t.join(QStringLiteral(", "));
        }
    } paints;
    paints.Main = mf;
    paints.Bar = mf->ShortCuts;
    paints.Tabs = mf->WindowsPanel->tabBar();
    auto *pages = mf->WindowsPanel->findChild<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(pages);
    const QList<QObject *> watched{mf, paints.Bar, paints.Tabs, pages};
    for (QObject *o : watched)
        o->installEventFilter(&paints);
    Operator::Click(clicked);
    QVERIFY(Operator::WaitForWindow(windowClass));
    Operator::Settle(200);
    for (QObject *o : watched)
        o->removeEventFilter(&paints);
    QCOMPARE(Operator::Messages(), QStringList());
    bool windowDrawn = false;
    for (const QSet<QString> &pass : std::as_const(paints.Passes)) {
        windowDrawn = windowDrawn || pass.contains(QStringLiteral("window"));
        if (!windowDrawn)
            QVERIFY2(!pass.contains(QStringLiteral("bar")), qPrintable(paints.Text()));
        if (pass.contains(QStringLiteral("tabs")))
            QVERIFY2(pass.contains(QStringLiteral("window")), qPrintable(paints.Text()));
    }
    QVERIFY2(windowDrawn, qPrintable(paints.Text()));
}

OPERATOR_TEST_MAIN(TestWindowRefresh)
#include "tst_window_refresh.moc"
