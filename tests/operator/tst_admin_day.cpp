#include "core/mainwindow/TMF.h"
#include "tests/support/Operator.h"
#include "tests/operator/ReportSteps.h"

#include "admin/users/TUsersF.h"
#include "admin/users/UsersData.h"
#include "components/GMButtons.h"
#include "components/ProGrid.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/mainwindow/Ribbon.h"
#include "core/services/ReportRunner.h"
#include "core/services/Service.h"
#include "components/qoDataSet.h"
#include "core/dialogs/TRefTableF.h"

#include <QDir>
#include <algorithm>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QApplication>
#include <QTimer>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QScopeGuard>
#include <QtTest>

// The administrator's day: a user created in "Utilisateurs" with a name, a password and
// only the products, signed in, and refused every window and action he was not given, by
// every road to it; the tariff the prices use kept; every entry of the reports menu printed
// with rows from the folder.
class TestAdminDay : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void reportsMenuPrintsRows_data();
    void reportsMenuPrintsRows();
    void reportsTableCoversTheMenu();
    void newQueryCreatesItsFile();
    void usedTariffKept();
    void userCreatedWithLimitedRights();
    void userDefaultsTypedByKeys();
    void userCashDesksAndNewUserGivenUp();
    void userCustomersLimited();
    void rightsTreeSaysWhatATickDoes();
    void limitedUserRoads_data();
    void limitedUserRoads();
    void limitedUserChangedNothing();
    void givenRightsRoads_data();
    void givenRightsRoads();

private:
    QTemporaryDir m_pdf;
    QTemporaryDir m_copies; // where the user given the copy writes it
    QStringList m_created;  // files the program wrote beside itself, removed at the end
    bool m_signInFailed = false;
    QList<QVariantList> m_before; // what the limited user must leave as it is
};

namespace
{
const QString User = QStringLiteral("Julie (cuisine)");
const QString Password = QStringLiteral("JULIE");
const QString AccessRefused = QStringLiteral("Vous n'êtes pas autorisé(e) à accéder à cette fonctionalité.");
const QString SaveRefused = QStringLiteral("Vous n'êtes pas autorisé à faire cette sauvegarde");

QString pdfText(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!p.waitForFinished(20000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The window of the active tab, unless it is the home screen.
QWidget *businessWindow()
{
    return Operator::ActiveClass() == QLatin1String("TMenuFrame") ? nullptr : Operator::ActiveWindow();
}

// What a user without the rights must leave as it is: the tariffs, the users' rights, the
// company's options.
QList<QVariantList> guardedRows()
{
    return Operator::Rows(
        QStringLiteral("SELECT 'TPRIX', CODE, LIBELLE FROM TPRIX UNION ALL "
                       "SELECT 'COMMERCIAUX', CODE, V1 || ' ' || V2 || ' ' || V3 || ' ' || V7 || ' ' || "
                       "NATURE FROM COMMERCIAUX "
                       "UNION ALL SELECT 'ENTREPRISE', MODULES, TYPEGEST FROM ENTREPRISE ORDER BY 1, 2"));
}

// The offscreen platform gives the main window no focus back once the sign-in dialog
// closed; a window manager would. Given back for the typing, and taken again when the guard
// goes, so that the next dialog is activated as it opens.
auto ActiveForTyping()
{
    const bool activated = !QApplication::activeWindow();
    if (activated)
        QApplication::setActiveWindow(Operator::MainWindow());
    return qScopeGuard([activated] {
        if (activated)
            QApplication::setActiveWindow(nullptr);
    });
}

// The key of the user created in "Utilisateurs".
int userCode()
{
    return Operator::Value(QStringLiteral("SELECT CODE FROM COMMERCIAUX WHERE COMMERCIAL = '%1'").arg(User))
        .toInt();
}

// The users window the day works in, with no message left over.
TUsersF *usersWindow()
{
    Operator::ClearMessages();
    return Operator::Active<TUsersF>();
}

// The page Page of the tab "Restrictions", shown.
QTabWidget *showRestrictions(TUsersF *users, int Page)
{
    users->Pages->setCurrentIndex(5);
    auto *pages = Operator::Child<QTabWidget>(QStringLiteral("RestrictionsPages"), users);
    if (pages)
        pages->setCurrentIndex(Page);
    Operator::Settle(50);
    return pages;
}

QTreeWidgetItem *rightNode(QTreeWidget *tree, int number)
{
    QTreeWidgetItemIterator it(tree);
    for (; *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == number)
            return *it;
    return nullptr;
}

// Ticks a node of a rights tree as the operator does: a click on the entry, then Space.
bool tick(QTreeWidget *tree, int number)
{
    QTreeWidgetItem *node = rightNode(tree, number);
    if (!node)
        return false;
    tree->scrollToItem(node);
    const QRect r = tree->visualItemRect(node);
    // The tick box stands at the start of the entry.
    QStyleOptionViewItem opt;
    opt.initFrom(tree->viewport());
    opt.rect = r;
    opt.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, tree);
    Operator::Click(tree->viewport(), box.isValid() ? box.center() : QPoint(r.left() + 8, r.center().y()));
    return node->checkState(0) == Qt::Checked;
}
} // namespace

void TestAdminDay::initTestCase()
{
    QVERIFY(m_pdf.isValid());
    // What the demo folder lacks for the reports: treasury and production switched on, a
    // till ticket paid in cash, and a production order made from a recipe.
    QVERIFY(Operator::Exec(QStringLiteral("UPDATE ENTREPRISE SET MODULES = 6")));
    QVERIFY(ReportSteps::TodaysTillTicket());
    QVERIFY(Operator::Exec(QStringLiteral(
        "INSERT INTO REGLEMENT_C (CODE, NUMERO, TIERS, ETAT, CAISSE, OPDATE, COMMERCIAL, MP, RECU, RENDU, "
        "REGLEMENT) VALUES (900001, 1, 2147483647, 0, 1, CURRENT_DATE, 1, 1, 10, 2.41, 7.59)")));
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO LESFORMULES (PC, NUM, DESCRIPTION) VALUES (7, 1, 'Croque')")));
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO FORMULE (PC, FORMULE, NL, PRODUIT, QTE) VALUES (7, 1, 1, 6, 1)")));
    QVERIFY(Operator::Exec(
        QStringLiteral("INSERT INTO FABRICATION (CODE, NUMERO, EXERCICE, OPDATE, AUTOPRICE, DEPOT, UID) "
                       "VALUES (900001, 1, EXTRACT(YEAR FROM CURRENT_DATE), CURRENT_DATE, 0, 0, 1)")));
    QVERIFY(
        Operator::Exec(QStringLiteral("INSERT INTO DETAILSFABRICATION (FABRICATION, NL, PRODUIT, LOT, QTE, "
                                      "NOMENCLATURE, PRIX) VALUES (900001, 1, 7, 0, 10, 0, 0)")));
    // A region and a business sector, for the user's customers.
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO REGIONS (CODE, REGION) VALUES (41, 'Littoral')")));
    QVERIFY(
        Operator::Exec(QStringLiteral("INSERT INTO SECTEURS (CODE, SECTEUR) VALUES (7, 'Restauration')")));
    // A depot, for the user's stock place.
    QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO CLIENTS (CODE, FRCLT, PRINCIPAL, RSOUNOM) "
                                          "VALUES (3001, 2, 'DEP01', 'Dépôt de la terrasse')")));
    QVERIFY(Operator::SignIn());
    Service<IReportRunner>::Get()->RouteOutputToPdf(m_pdf.path());
}

void TestAdminDay::cleanupTestCase()
{
    Service<IReportRunner>::Get()->RouteOutputToPdf(QString());
    for (const QString &f : std::as_const(m_created))
        QFile::remove(f);
}

// ---- Reports ---------------------------------------------------------------------------

namespace
{
// Every entry of the reports menu, with texts its printout shows from the folder's rows.
const QList<QPair<QString, QStringList>> &reportRows()
{
    static const QList<QPair<QString, QStringList>> rows = {
        {"Editions/Caisse",
         {"Brouillard de caisse", "Caisse du bar", "Report", "150,00", "Règlement client n° 1", "7,59",
          "Banque Populaire"}},
        // Texts that fit their columns stay on one line: the document's kind and number, the
        // account number.
        {"Editions/Rapprochement",
         {"Caisse du bar", "157,59", "Banque Populaire", "FR76 1234 5678 9012 3456 7890 123"}},
        {"Editions/Ventes/Etat des ventes", {"Café expresso", "Coca-Cola 33 cl", "Ticket 1", "6,91", "7,60"}},
        {"Editions/Ventes/Mensuel/Ventes par mois", {"6,91", "7,60"}},
        {"Editions/Stocks/Etat du stock", {"Boissons fraîches", "Coca-Cola 33 cl", "47", "BIERE25"}},
        {"Editions/Production/Ordres de fabrication", {"CROQUE", "10"}},
    };
    return rows;
}

void collectReportPaths(QMenu *menu, const QString &prefix, QStringList &paths)
{
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        QString caption = a->text();
        caption.remove(QLatin1Char('&'));
        if (a->menu())
            collectReportPaths(a->menu(), prefix + QLatin1Char('/') + caption, paths);
        else
            paths << prefix + QLatin1Char('/') + caption;
    }
}
} // namespace

void TestAdminDay::reportsMenuPrintsRows_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("rows");
    for (const auto &[path, rows] : reportRows())
        QTest::newRow(qPrintable(path.section(QLatin1Char('/'), -1))) << path << rows;
}

// Each entry of the reports menu opens its window with its templates, and "Imprimer" prints
// the report with the folder's rows.
void TestAdminDay::reportsMenuPrintsRows()
{
    QFETCH(QString, path);
    QFETCH(QStringList, rows);
    Operator::ClearMessages();
    const int before = QDir(m_pdf.path()).entryList(QDir::Files).size();
    QVERIFY2(Operator::Menu(path), qPrintable(path));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TPrintForm")));
    Operator::Settle(100);
    auto *etats = Operator::Child<QListWidget>(QStringLiteral("Etats"));
    QVERIFY(etats);
    QVERIFY2(etats->count() > 0, "the report lists no template");
    QVERIFY(Operator::ClickButton(QStringLiteral("Imprimer")));
    QVERIFY(
        Operator::WaitFor([&] { return QDir(m_pdf.path()).entryList(QDir::Files).size() > before; }, 20000));
    QCOMPARE(Operator::Messages(), QStringList());
    QDir dir(m_pdf.path());
    const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Time);
    const QString text = pdfText(files.first().filePath());
    for (const QString &row : rows)
        QVERIFY2(text.contains(row), qPrintable(row + QStringLiteral(" missing from:\n") + text));
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
}

// No entry of the reports menu is left out of the table above.
void TestAdminDay::reportsTableCoversTheMenu()
{
    QStringList menu;
    collectReportPaths(Operator::MainWindow()->Impression_, QStringLiteral("Editions"), menu);
    QStringList table;
    for (const auto &row : reportRows())
        table << row.first;
    menu.sort();
    table.sort();
    QCOMPARE(menu, table);
}

// "Nouvelle requête" writes an empty query file where the operator may write and lists it.
void TestAdminDay::newQueryCreatesItsFile()
{
    Operator::ClearMessages();
    QVERIFY(Operator::Menu(QStringLiteral("Editions/Stocks/Etat du stock")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TPrintForm")));
    Operator::OnDialog([](QWidget *d) {
        auto *edit = d->findChild<QLineEdit *>();
        if (!edit)
            return false;
        Operator::FocusOn(edit);
        Operator::Type(QStringLiteral("MARGES"));
        Operator::Key(Qt::Key_Return);
        return true;
    });
    // The query editor opens on the new file; the operator leaves it with "Annuler".
    Operator::OnDialog([](QWidget *d) {
        Operator::ClickButton(QStringLiteral("Annuler"), d);
        return true;
    });
    const QString folder = ExeFolder + QStringLiteral("Impressions/20-Stocks/01-Etat du stock");
    const QString shipped = folder + QStringLiteral("/MARGES.sql");
    const QString own = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                        QStringLiteral("/Impressions/20-Stocks/01-Etat du stock/MARGES.sql");
    QFile::remove(shipped); // left by an interrupted run
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouvelle requête")));
    Operator::Settle(300);
    const QString file = QFileInfo::exists(shipped) ? shipped : own;
    m_created << file;
    QVERIFY2(QFileInfo::exists(file), qPrintable(Operator::Messages().join(QLatin1Char('\n'))));
    QVERIFY(!Operator::Messages().join(QLatin1Char(' ')).contains(QStringLiteral("Impossible")));
    auto *queries = Operator::Child<QListWidget>(QStringLiteral("Queries"));
    QVERIFY(queries);
    QVERIFY(!queries->findItems(QStringLiteral("MARGES"), Qt::MatchFixedString).isEmpty());
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
}

// ---- A tariff the prices and customers use ---------------------------------------------

void TestAdminDay::usedTariffKept()
{
    // The database itself refuses, in French, whoever asks.
    QVERIFY(!Operator::Exec(QStringLiteral("DELETE FROM TPRIX WHERE CODE = 2")));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM TPRIX WHERE CODE = 2")).toInt(), 1);

    // The administrator, with the window and the bar's "Supprimer", gets the French reason.
    Operator::Exec(QStringLiteral("UPDATE CLIENTS SET PRIX = 2 WHERE NUMCLIENT = 1003"));
    Operator::ClearMessages();
    QVERIFY(Operator::Home(QStringLiteral("Catégories de prix")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TTarifsF")));
    auto *grid = Operator::Child<TProGrid>(QStringLiteral("Grille"));
    QVERIFY(grid);
    Operator::FocusOn(grid);
    Operator::Key(Qt::Key_Down);
    Operator::Settle(50);
    Operator::Answer(QStringLiteral("supprimer"), 6);
    QVERIFY(Operator::ClickButton(QStringLiteral("Supprimer")));
    Operator::Settle(300);
    QVERIFY2(Operator::Messages()
                 .join(QLatin1Char('\n'))
                 .contains(QStringLiteral("Il est impossible de supprimer ce tarif")),
             qPrintable(Operator::Messages().join(QLatin1Char('\n'))));
    QVERIFY(!Operator::Messages().join(QLatin1Char(' ')).contains(QStringLiteral("E_REFUS")));
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM TPRIX WHERE CODE = 2")).toInt(), 1);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT COUNT(*) FROM PRIXPRODUITS WHERE TARIF = 2")).toInt() > 0,
             true);
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
}

// ---- The user ---------------------------------------------------------------------------

// "Utilisateurs": a new user typed in the list, a password given through its tab, only the
// products ticked, and the copy of the folder taken from him.
void TestAdminDay::userCreatedWithLimitedRights()
{
    Operator::ClearMessages();
    QVERIFY(Operator::Home(QStringLiteral("Utilisateurs")));
    QVERIFY(Operator::WaitForWindow(QStringLiteral("TUsersF")));
    auto *users = Operator::Active<TUsersF>();
    QVERIFY(users);
    const auto restore = ActiveForTyping();
    QVERIFY(Operator::FocusOn(users->GCommerciaux));
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(50);
    auto *name = Operator::Child<QLineEdit>(QStringLiteral("eCOMMERCIAL"));
    QVERIFY(name);
    // "Nouveau" puts the operator on the new user's name.
    QVERIFY2(Operator::Focus() == name,
             Operator::Focus() ? Operator::Focus()->metaObject()->className() : "none");
    Operator::Type(User);
    // The name is typed over the new user's row, after the two users of the list.
    QCOMPARE(name->geometry().top(),
             users->GCommerciaux->PaintedTitleHeight() + 2 * users->GCommerciaux->RowHeight());
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    // A new user's key is drawn at random when it clashes with the administrator's.
    const QVariant key =
        Operator::Value(QStringLiteral("SELECT CODE FROM COMMERCIAUX WHERE COMMERCIAL = '%1'").arg(User));
    QVERIFY2(key.isValid(), qPrintable(Operator::Messages().join(QLatin1Char('\n'))));
    const int code = key.toInt();
    QVERIFY(code != 1 && code != 2);
    // Written, he is a user like the others: his restrictions can be set at once, and the
    // pickers of who made a document offer him.
    QVERIFY(users->Pages->widget(5)->isEnabled());
    QCOMPARE(DM->Users->Lookup(QStringLiteral("CODE"), code, QStringLiteral("COMMERCIAL")).toString(), User);

    // The password tab hands over to the password dialog.
    Operator::OnDialog([](QWidget *d) {
        auto *eNew = d->findChild<QLineEdit *>(QStringLiteral("eNew"));
        auto *eConfirm = d->findChild<QLineEdit *>(QStringLiteral("eConfirm"));
        if (!eNew || !eConfirm)
            return false;
        Operator::FocusOn(eNew);
        Operator::Type(Password);
        Operator::FocusOn(eConfirm);
        Operator::Type(Password);
        // Clicked once the handler returned: "OK" may answer with a message of its own.
        QTimer::singleShot(0, d, [d] { Operator::ClickButton(QStringLiteral("OK"), d); });
        return true;
    });
    QTabBar *tabs = users->Pages->tabBar();
    Operator::Click(tabs, tabs->tabRect(0).center());
    Operator::Settle(200);
    QVERIFY(!Operator::Value(QStringLiteral("SELECT MOTDEPASSE FROM COMMERCIAUX WHERE CODE = %1").arg(code))
                 .toString()
                 .isEmpty());

    QCOMPARE(Operator::Messages(),
             QStringList{QStringLiteral("Opération de modification de mot de passe réussie")});
    Operator::ClearMessages();
    QVERIFY(tick(users->Privileges, 309));
    QVERIFY(tick(users->Privileges, 128));
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList());
    const QVariantList words =
        Operator::Rows(QStringLiteral("SELECT V1, V3 FROM COMMERCIAUX WHERE CODE = %1").arg(code)).value(0);
    QCOMPARE(words.value(0).toLongLong() & (1LL << 27), 1LL << 27); // 128: the copy forbidden
    QCOMPARE(words.value(1).toLongLong(), 1LL << 8);                // 309: the products only
    const QVariantList row =
        Operator::Rows(QStringLiteral("SELECT MOTDEPASSE, NATURE FROM COMMERCIAUX WHERE CODE = %1").arg(code))
            .value(0);
    QVERIFY2(!row.value(0).toString().isEmpty() && row.value(1).toInt() == 0,
             qPrintable(row.value(1).toString()));
}

// "Valeurs par défaut": the cash desk, payment mode and stock place the user's new documents
// start from, picked by typing the start of their names.
void TestAdminDay::userDefaultsTypedByKeys()
{
    auto *users = usersWindow();
    QVERIFY(users);
    const auto restore = ActiveForTyping();
    const int code = userCode();
    QVERIFY(code != 0);
    QTabBar *tabs = users->Pages->tabBar();
    int page = -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == QStringLiteral("Valeurs par défaut"))
            page = i;
    QVERIFY(page >= 0);
    Operator::Click(tabs, tabs->tabRect(page).center());
    Operator::Settle(50);
    const struct {
        const char *Picker, *Typed;
    } picks[] = {{"eCAISSE", "Banque"}, {"eMP", "Chè"}, {"eDEPOT", "Dépôt"}};
    for (const auto &p : picks) {
        auto *picker = Operator::Child<QLineEdit>(QString::fromLatin1(p.Picker));
        QVERIFY2(picker && picker->isVisible(), p.Picker);
        QVERIFY(Operator::FocusOn(picker));
        Operator::Key(Qt::Key_A, Qt::ControlModifier); // over the new user's own default
        Operator::Type(QString::fromUtf8(p.Typed));
        Operator::Key(Qt::Key_Return);
        Operator::Settle(50);
    }
    // The receipt kind's box under its caption.
    const QList<QLabel *> labels = users->findChildren<QLabel *>();
    QVERIFY(std::any_of(labels.begin(), labels.end(), [](QLabel *l) {
        return l->isVisible() && l->text() == QStringLiteral("Type d'entrée :");
    }));
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList());
    const QVariantList row =
        Operator::Rows(QStringLiteral("SELECT CAISSE, MP, DEPOT FROM COMMERCIAUX WHERE CODE = %1").arg(code))
            .value(0);
    QCOMPARE(row.value(0).toInt(), 2);    // "Banque Populaire"
    QCOMPARE(row.value(1).toInt(), 3);    // "Chèque"
    QCOMPARE(row.value(2).toInt(), 3001); // "Dépôt de la terrasse"
    // Shown again when the user comes back on screen.
    QCOMPARE(Operator::Child<QLineEdit>(QStringLiteral("eMP"))->text(), QStringLiteral("Chèque"));
    Operator::Shot(QStringLiteral("user_window"));
}

// "Restrictions", "Caisses": once "Accède à toutes les caisses et banques" is unticked the desks
// are ticked one by one, each written at once; a new user given up shows the user the list
// is back on, with his own rights.
void TestAdminDay::userCashDesksAndNewUserGivenUp()
{
    auto *users = usersWindow();
    QVERIFY(users);
    const auto restore = ActiveForTyping();
    const int code = userCode();
    QVERIFY(code != 0);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT CB FROM COMMERCIAUX WHERE CODE = %1").arg(code)).toInt(),
             1);
    QTabWidget *pages = showRestrictions(users, 0);
    QVERIFY(pages);
    QTreeWidget *desks = users->Restrictions.value(QStringLiteral("Caisses"));
    QVERIFY(desks && !desks->isEnabled());
    Operator::Click(users->cbCB, users->cbCB->rect().center());
    Operator::Settle(50);
    QVERIFY(desks->isEnabled());
    QVERIFY(tick(desks, 1));
    QCOMPARE(
        Operator::Value(QStringLiteral("SELECT COUNT(*) FROM CC WHERE UID = %1 AND CAISSE = 1").arg(code))
            .toInt(),
        1);
    // Given all the desks back, the tree is closed again and the tick kept for later.
    Operator::Click(users->cbCB, users->cbCB->rect().center());
    Operator::Settle(50);
    QVERIFY(!desks->isEnabled());
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QCOMPARE(Operator::Value(QStringLiteral("SELECT CB FROM COMMERCIAUX WHERE CODE = %1").arg(code)).toInt(),
             1);

    // A right ticked and given up is shown as stored.
    QVERIFY(tick(users->Privileges, 322));
    QVERIFY(Operator::ClickButton(QStringLiteral("Annuler")));
    Operator::Settle(50);
    QCOMPARE(rightNode(users->Privileges, 322)->checkState(0), Qt::Unchecked);

    QVERIFY(Operator::FocusOn(users->GCommerciaux));
    QVERIFY(Operator::ClickButton(QStringLiteral("Nouveau")));
    Operator::Settle(50);
    QVERIFY(!users->Pages->widget(5)->isEnabled());
    QCOMPARE(rightNode(users->Privileges, 309)->checkState(0), Qt::Unchecked);
    QVERIFY(Operator::ClickButton(QStringLiteral("Annuler")));
    Operator::Settle(50);
    QVERIFY(users->Pages->widget(5)->isEnabled());
    QTreeWidgetItemIterator it(users->Privileges);
    for (; *it; ++it) {
        const int n = (*it)->data(0, Qt::UserRole).toInt();
        QCOMPARE((*it)->checkState(0) == Qt::Checked, n < 1000 && users->Data->Right(n));
    }
    // Back on her row, her own rights and desks.
    QVERIFY(Operator::ClickRow(users->GCommerciaux, QStringLiteral("CODE"), code));
    Operator::Settle(50);
    QCOMPARE(users->Data->CurrentCode(), code);
    QCOMPARE(rightNode(users->Privileges, 309)->checkState(0), Qt::Checked);
    QCOMPARE(rightNode(desks, 1)->checkState(0), Qt::Checked);
    QCOMPARE(Operator::Messages(), QStringList());
    users->Pages->setCurrentIndex(1);
}

// "Restrictions", "Clients": the regions ticked and the activity chosen limit the user once
// "(Tous)" is unticked; "(Tous)" ticked again and the activity cleared give him every customer.
void TestAdminDay::userCustomersLimited()
{
    auto *users = usersWindow();
    QVERIFY(users);
    const auto restore = ActiveForTyping();
    const int code = userCode();
    QVERIFY(code != 0);
    QTabWidget *pages = showRestrictions(users, 1);
    QVERIFY(pages);
    QCOMPARE(pages->tabText(1), QStringLiteral("Clients"));
    auto *all = users->findChild<TGMCheckBox *>(QStringLiteral("cCX"));
    QVERIFY(all && all->isVisible() && all->Checked());
    Operator::Click(all, all->rect().center());
    QVERIFY(tick(users->Restrictions.value(QStringLiteral("RX1")), 41));
    auto *activity = Operator::Child<QLineEdit>(QStringLiteral("eACX"), users);
    QVERIFY(activity && activity->isVisible());
    QVERIFY(Operator::FocusOn(activity));
    Operator::Type(QStringLiteral("Rest"));
    Operator::Key(Qt::Key_Return);
    Operator::Settle(50);
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList());
    const auto limits = [code] {
        return Operator::Rows(QStringLiteral("SELECT CX, ACX, (SELECT COUNT(*) FROM RX WHERE UID = %1 AND "
                                             "REGION = 41 AND NATURE = 1) FROM COMMERCIAUX WHERE CODE = %1")
                                  .arg(code))
            .value(0);
    };
    QCOMPARE(limits(), (QVariantList{0, 7, 1}));
    Operator::Shot(QStringLiteral("user_customers"));

    Operator::Click(all, all->rect().center());
    QVERIFY(Operator::FocusOn(activity));
    // The click opened the list: the first Escape closes it, the second clears the activity.
    Operator::Key(Qt::Key_Escape);
    Operator::Key(Qt::Key_Escape);
    Operator::Settle(50);
    QCOMPARE(activity->text(), QStringLiteral("(Tous)"));
    QVERIFY(Operator::ClickButton(QStringLiteral("Valider")));
    Operator::Settle(100);
    QCOMPARE(Operator::Messages(), QStringList());
    const QVariantList back = limits();
    QCOMPARE(back.value(0).toInt(), 1);
    QVERIFY(back.value(1).isNull());
    users->Pages->setCurrentIndex(1);
}

// Every right of the tree says what its tick does; those whose tick takes something away
// read so and stand out.
void TestAdminDay::rightsTreeSaysWhatATickDoes()
{
    auto *users = Operator::Active<TUsersF>();
    QVERIFY(users);
    QVERIFY(!users->Privileges->isHeaderHidden());
    const struct {
        int Right;
        bool Restricts;
    } cases[] = {{309, false}, {322, false}, {128, true}, {115, true}, {204, true}, {706, true}, {131, true}};
    for (const auto &c : cases) {
        QTreeWidgetItem *node = rightNode(users->Privileges, c.Right);
        QVERIFY2(node, qPrintable(QString::number(c.Right)));
        QCOMPARE(IsRestrictingRight(node->text(0)), c.Restricts);
        QCOMPARE(node->toolTip(0).contains(QStringLiteral("retiré")), c.Restricts);
    }
    QVERIFY(rightNode(users->Privileges, 128)->text(0).contains(QStringLiteral("« Enregistrer »")));
    Operator::Key(Qt::Key_F6, Qt::ControlModifier);
}

void TestAdminDay::limitedUserRoads_data()
{
    QTest::addColumn<QString>("road");    // Ribbon, Home, Menu, Key
    QTest::addColumn<QString>("target");  // "page/button", a home button, a menu path, a key
    QTest::addColumn<QString>("window");  // the window that opens; empty when refused
    QTest::addColumn<QString>("message"); // the French refusal shown, if the road offers the command

    QTest::newRow("produits: ruban") << "Ribbon"
                                     << "Fichiers/Produits"
                                     << "TProductsF"
                                     << "";
    QTest::newRow("produits: ruban des achats") << "Ribbon"
                                                << "Documents d'achat/Produits"
                                                << "TProductsF"
                                                << "";
    QTest::newRow("clients: ruban") << "Ribbon"
                                    << "Fichiers/Clients"
                                    << ""
                                    << "";
    QTest::newRow("clients: ruban de la trésorerie") << "Ribbon"
                                                     << "Trésorerie/Clients"
                                                     << ""
                                                     << "";
    QTest::newRow("règlements: ruban") << "Ribbon"
                                       << "Trésorerie/Règlements client"
                                       << ""
                                       << "";
    QTest::newRow("règlements: Ctrl+R") << "Key"
                                        << "Ctrl+R"
                                        << ""
                                        << "";
    QTest::newRow("bon de livraison: ruban") << "Ribbon"
                                             << "Documents de vente/Bon de livraison"
                                             << ""
                                             << "";
    QTest::newRow("catégories de prix: accueil") << "Home"
                                                 << "Catégories de prix"
                                                 << ""
                                                 << "";
    QTest::newRow("salle: accueil") << "Home"
                                    << "Salle"
                                    << ""
                                    << "";
    QTest::newRow("utilisateurs: accueil") << "Home"
                                           << "Utilisateurs"
                                           << ""
                                           << "";
    QTest::newRow("entreprise: accueil") << "Home"
                                         << "Identifiez votre entreprise"
                                         << ""
                                         << "";
    QTest::newRow("options: accueil") << "Home"
                                      << "Options du dossier"
                                      << ""
                                      << "";
    QTest::newRow("options: menu") << "Menu"
                                   << "Outils/Options du dossier/Préférences"
                                   << ""
                                   << "";
    QTest::newRow("script: menu") << "Menu"
                                  << "Outils/Exécuter un script"
                                  << ""
                                  << "";
    QTest::newRow("copie du dossier: accueil") << "Home"
                                               << "Enregistrer"
                                               << "" << SaveRefused;
    QTest::newRow("copie du dossier: menu rapide") << "Menu"
                                                   << "Enregistrer le dossier"
                                                   << "" << SaveRefused;
}

// Signed in as the user given only the products: the products open by every road; what he
// was not given opens by none, and a command still offered refuses in French.
void TestAdminDay::limitedUserRoads()
{
    QFETCH(QString, road);
    QFETCH(QString, target);
    QFETCH(QString, window);
    QFETCH(QString, message);
    if (m_signInFailed)
        QFAIL("the user created in \"Utilisateurs\" could not sign in");
    if (UserCode == 1) {
        m_before = guardedRows();
        Operator::ClearMessages();
        m_signInFailed = !Operator::SignIn(User, Password);
        if (m_signInFailed)
            qWarning("sign-in: user %d, open %d, error %s", UserCode, int(DataSetsOpen),
                     DM ? qPrintable(DM->SignInError) : "");
        QVERIFY2(!m_signInFailed, "the user created in \"Utilisateurs\" signs in with his password");
        // He opens the administrator's year, without a notice about a year never recorded.
        QCOMPARE(Operator::Messages(), QStringList());
        QCOMPARE(CurrentYear, QDate::currentDate().year());
    }
    QVERIFY(UserCode != 1 && UserCode != 0);
    // Every road starts from the home screen with no window open.
    for (int i = 0; i < 10 && businessWindow(); ++i) {
        Operator::Key(Qt::Key_F6, Qt::ControlModifier);
        Operator::Settle(30);
    }
    Operator::ClearMessages();
    bool offered = false;
    if (road == QLatin1String("Ribbon")) {
        const QStringList parts = target.split(QLatin1Char('/'));
        offered = Operator::Ribbon(parts.value(0), parts.value(1));
    } else if (road == QLatin1String("Home")) {
        offered = Operator::Home(target);
    } else if (road == QLatin1String("Menu")) {
        offered = Operator::Menu(target);
    } else if (target == QLatin1String("Ctrl+R")) {
        Operator::Key(Qt::Key_R, Qt::ControlModifier);
        offered = true;
    }
    Operator::Settle(200);
    if (!window.isEmpty()) {
        QVERIFY(offered);
        QVERIFY2(Operator::WaitForWindow(window), qPrintable(Operator::ActiveClass()));
        QCOMPARE(Operator::Messages(), QStringList());
        return;
    }
    QVERIFY2(!businessWindow(), qPrintable(Operator::ActiveClass() + QStringLiteral(" is open")));
    QVERIFY2(!QApplication::activeModalWidget(), "a refused command opened a dialog");
    if (!message.isEmpty()) {
        QVERIFY2(offered, "the command is offered and refuses in French");
        QCOMPARE(Operator::Messages(), QStringList{message});
    } else {
        // Either the road is closed (a disabled command), or the window refuses in French.
        const QStringList shown = Operator::Messages();
        QVERIFY2(shown.isEmpty() || shown == QStringList{AccessRefused},
                 qPrintable(shown.join(QLatin1Char('\n'))));
        QVERIFY2(!offered || !shown.isEmpty() || road == QLatin1String("Key"), "offered without a refusal");
    }
}

// Whatever he tried, the tariffs, the users' rights and the company's options are as they
// were, and no copy of the folder was written.
void TestAdminDay::limitedUserChangedNothing()
{
    QVERIFY(!m_before.isEmpty());
    const QList<QVariantList> after = guardedRows();
    QCOMPARE(after, m_before);
    QDirIterator copies(QDir::homePath(), {QStringLiteral("*.QVK")}, QDir::Files,
                        QDirIterator::Subdirectories);
    QVERIFY2(!copies.hasNext(), qPrintable(copies.hasNext() ? copies.next() : QString()));
}

// The same user given other rights (his rights words rewritten by the administrator, then
// signed in again): a right given opens its window by its road and the window's own rules
// still hold for him (the default tariff and a used one stay, an unused one goes); once the
// copy of the folder is no longer taken from him, it is written where he says.
void TestAdminDay::givenRightsRoads_data()
{
    QTest::addColumn<QList<int>>("rights");
    QTest::addColumn<QString>("road");    // Home, Menu
    QTest::addColumn<QString>("target");  // a home button, a menu path
    QTest::addColumn<QString>("window");  // the window that opens; empty when none does
    QTest::addColumn<int>("tariff");      // deleted in that window with "Supprimer"; 0: none
    QTest::addColumn<QString>("message"); // part of the one thing the program says; empty: nothing

    const QList<int> prices{322}, productsOnly{309};
    const QString catalogue = QStringLiteral("Catégories de prix");
    QTest::newRow("catégories de prix données: accueil")
        << prices << "Home" << catalogue << "TTarifsF" << 0 << "";
    QTest::newRow("catégories de prix données: tarif par défaut gardé")
        << prices << "Home" << catalogue << "TTarifsF" << 1 << "Il est impossible de supprimer ce tarif.";
    QTest::newRow("catégories de prix données: tarif utilisé gardé")
        << prices << "Home" << catalogue << "TTarifsF" << 2
        << "Des prix de produits, des clients ou des documents l'utilisent.";
    QTest::newRow("catégories de prix données: tarif libre supprimé")
        << prices << "Home" << catalogue << "TTarifsF" << 9 << "";
    QTest::newRow("entreprise donnée: accueil") << QList<int>{202} << "Home"
                                                << "Identifiez votre entreprise"
                                                << "TEntrepriseF" << 0 << "";
    QTest::newRow("copie du dossier laissée: accueil") << productsOnly << "Home"
                                                       << "Enregistrer"
                                                       << "" << 0 << "Sauvegarde réussie";
    QTest::newRow("copie du dossier laissée: menu rapide") << productsOnly << "Menu"
                                                           << "Enregistrer le dossier"
                                                           << "" << 0 << "Sauvegarde réussie";
}

void TestAdminDay::givenRightsRoads()
{
    const QString Question = QStringLiteral("Supprimer l'enregistrement ?");
    QFETCH(QList<int>, rights);
    QFETCH(QString, road);
    QFETCH(QString, target);
    QFETCH(QString, window);
    QFETCH(int, tariff);
    QFETCH(QString, message);
    // An unused tariff, which nothing keeps.
    if (Operator::Value(QStringLiteral("SELECT COUNT(*) FROM TPRIX WHERE CODE = 9")).toInt() == 0)
        QVERIFY(Operator::Exec(QStringLiteral("INSERT INTO TPRIX (CODE, LIBELLE) VALUES (9, 'Grossistes')")));
    qint64 words[7] = {};
    for (int right : rights)
        words[right / 100 - 1] |= qint64(1) << (right % 100 - 1);
    QString set = QStringLiteral("UPDATE COMMERCIAUX SET V1 = %1").arg(qint32(words[0]));
    for (int k = 1; k < 7; ++k)
        set += QStringLiteral(", V%1 = %2").arg(k + 1).arg(qint32(words[k]));
    QVERIFY(Operator::Exec(set + QStringLiteral(" WHERE COMMERCIAL = '%1'").arg(User)));
    for (int i = 0; i < 10 && businessWindow(); ++i) {
        Operator::Key(Qt::Key_F6, Qt::ControlModifier);
        Operator::Settle(30);
    }
    QVERIFY2(Operator::ChangeUser(User, Password), "the user signs in again with his new rights");
    QVERIFY(UserCode != 1 && UserCode != 0);
    const auto restore = ActiveForTyping();
    Operator::ClearMessages();
    const QString copy = m_copies.filePath(QStringLiteral("copie.QVK"));
    QFile::remove(copy);
    if (target.startsWith(QLatin1String("Enregistrer"))) {
        // The copy's name typed into the save dialog.
        Operator::OnDialog([copy](QWidget *d) {
            auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!name)
                return false;
            Operator::FocusOn(name);
            Operator::Key(Qt::Key_A, Qt::ControlModifier);
            Operator::Type(copy);
            Operator::Key(Qt::Key_Return);
            return true;
        });
    }
    const bool offered = road == QLatin1String("Home") ? Operator::Home(target) : Operator::Menu(target);
    QVERIFY2(offered, qPrintable(target));
    Operator::Settle(200);
    if (!window.isEmpty()) {
        QVERIFY2(Operator::WaitForWindow(window), qPrintable(Operator::ActiveClass()));
        QVERIFY2(Operator::Messages().isEmpty(), qPrintable(Operator::Messages().join(QLatin1Char('\n'))));
    }
    if (tariff != 0) {
        auto *w = Operator::Active<TRefTableF>();
        QVERIFY(w);
        QVERIFY(Operator::ClickRow(w->Grid, QStringLiteral("CODE"), tariff));
        QCOMPARE(w->X->FieldByName(QStringLiteral("CODE"))->AsInteger(), tariff);
        Operator::Answer(Question, 6);
        QVERIFY(Operator::ClickButton(QStringLiteral("Supprimer")));
        Operator::Settle(300);
        QVERIFY(Operator::Messages().value(0).contains(Question));
        const bool kept = !message.isEmpty();
        QCOMPARE(
            Operator::Value(QStringLiteral("SELECT COUNT(*) FROM TPRIX WHERE CODE = %1").arg(tariff)).toInt(),
            kept ? 1 : 0);
    }
    if (target.startsWith(QLatin1String("Enregistrer"))) {
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(copy), 20000);
        QVERIFY(QFileInfo(copy).size() > 0);
    }
    QStringList shown = Operator::Messages();
    if (tariff != 0)
        shown.removeFirst(); // the question answered
    if (message.isEmpty())
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join(QLatin1Char('\n'))));
    else
        QVERIFY2(shown.size() == 1 && shown.first().contains(message),
                 qPrintable(shown.join(QLatin1Char('\n'))));
}

OPERATOR_TEST_MAIN(TestAdminDay)
#include "tst_admin_day.moc"
