// The data-aware controls on a small product form over a copy of the template folder: the
// search box (typing "caf" lands on the coffee), the family lookup edit with its list
// open, the grid with the current record being edited and the record navigator's state.
// "controls [--shot FILE.png]": with --shot, saves the screen once the form is drawn.
#include "components/ProGrid.h"
#include "components/Recherche.h"
#include "components/qoDBLookupEdit.h"
#include "components/qoDataLink.h"
#include "components/qoDataSet.h"
#include "platform/data/SqlDataSet.h"
#include "tests/support/TestFolder.h"
#include "tests/support/ProgramStart.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace
{
// The three objects get the same owner in triplet(), and the struct itself frees nothing, so it
// can be returned and copied as plain pointers.
struct Triplet {
    TSQLQuery *Q;
    TqoDataSet *X;
    TDataSource *ds;
};

// Chains the query into the dataset and the dataset into the data source that the controls bind
// to. The index is declared before Open() and selected by name after it; both triplets call theirs
// IDX, so the controls further down can use that one name for products and for families.
Triplet triplet(QObject *owner, const QString &sql, const QString &indexField)
{
    Triplet t{new TSQLQuery(owner), new TqoDataSet(owner), new TDataSource(owner)};
    t.Q->setSQL(sql);
    t.X->setDataSet(t.Q);
    t.X->AddIndex(QStringLiteral("IDX"), indexField, ixCaseInsensitive);
    t.ds->setDataSet(t.X);
    t.X->Open();
    t.X->setIndexName(QStringLiteral("IDX"));
    return t;
}

// Lists the captions of the buttons that are active at the moment of the call, joined by commas.
QString activeText(const TqoDataLink *nav)
{
    // Indexed by the numeric value of TqoNavBtn, so the order must follow that enum and the table
    // must reach dxExport. The blank at index 16 keeps "Exporter" at 17.
    static const char *names[] = {"Premier",  "Précédent", "Suivant", "Dernier",    "Nouveau",    "Supprimer",
                                  "Modifier", "Valider",   "Annuler", "Actualiser", "Rechercher", "Imprimer",
                                  "Filtrer",  "Affecter",  "Options", "Menu",       "",           "Exporter"};
    QStringList on;
    for (int i = 0; i <= dxExport; ++i)
        if (nav->ActiveButtons.contains(TqoNavBtn(i)))
            on << QString::fromUtf8(names[i]);
    return QStringLiteral("Navigateur : ") + on.join(QStringLiteral(", "));
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QString shot;
    // Stops one short of the end so that argv[i + 1] exists: a "--shot" given as the last argument
    // is ignored. If the option is repeated, the last file name wins.
    for (int i = 1; i + 1 < argc; ++i)
        if (QString::fromLocal8Bit(argv[i]) == QLatin1String("--shot"))
            shot = QString::fromLocal8Bit(argv[i + 1]);

    TestFolder folder;
    // The database is opened only when the folder is valid, because || stops at the first failure;
    // either failure prints the folder's message and ends with 1.
    if (!folder.isValid() || !folder.open(QStringLiteral("FBConnection")).isOpen()) {
        std::fprintf(stderr, "%s\n", qPrintable(folder.errorString()));
        return 1;
    }
    const char *families[] = {"1, 'Boissons chaudes'", "2, 'Boissons fraîches'", "3, 'Pâtisseries'",
                              "4, 'Plats du jour'", "5, 'Sandwichs'"};
    for (const char *f : families)
        folder.exec(
            QStringLiteral("INSERT INTO FAMILLE (CODE, LIBELLE) VALUES (%1)").arg(QString::fromUtf8(f)));
    // The last value is the family code inserted above: both coffees belong to 1, the orange juice
    // to 2. The doubled apostrophe in "d''orange" is SQL's way of writing one inside a quoted
    // string.
    const char *products[] = {
        "1, 'CAF', 'Café serré', 1.20, 1",           "2, 'CAFC', 'Café crème', 1.80, 1",
        "3, 'THE', 'Thé vert à la menthe', 2.00, 1", "4, 'CHO', 'Chocolat chaud', 2.50, 1",
        "5, 'JUS', 'Jus d''orange pressé', 3.00, 2", "6, 'SOD', 'Soda', 2.20, 2",
        "7, 'TAR', 'Tarte aux pommes', 3.50, 3",     "8, 'CRO', 'Croissant', 1.10, 3",
        "9, 'PDJ', 'Couscous du vendredi', 9.50, 4", "10, 'SJB', 'Sandwich jambon beurre', 4.00, 5",
        "11, 'SPO', 'Sandwich poulet', 4.50, 5"};
    for (const char *p : products)
        folder.exec(QStringLiteral("INSERT INTO PRODUITS (CODE, REF, D, PRIX, FAMILLE) VALUES (%1)")
                        .arg(QString::fromUtf8(p)));

    QWidget form;
    form.setWindowTitle(QStringLiteral("Produits"));
    form.resize(720, 460);
    form.move(20, 20);
    Triplet prod =
        triplet(&form, QStringLiteral("SELECT CODE, REF, D, PRIX, FAMILLE FROM PRODUITS ORDER BY CODE"),
                QStringLiteral("REF"));
    Triplet fam = triplet(&form, QStringLiteral("SELECT CODE, LIBELLE FROM FAMILLE WHERE CODE < 1000"),
                          QStringLiteral("LIBELLE"));
    // The fields can be looked up by name here because triplet() has already opened the dataset.
    prod.X->FieldByName(QStringLiteral("REF"))->setDisplayLabel(QStringLiteral("Référence"));
    prod.X->FieldByName(QStringLiteral("D"))->setDisplayLabel(QStringLiteral("Désignation"));
    prod.X->FieldByName(QStringLiteral("PRIX"))->setDisplayLabel(QStringLiteral("Prix"));
    prod.X->FieldByName(QStringLiteral("FAMILLE"))->setDisplayLabel(QStringLiteral("Famille"));

    auto *lay = new QVBoxLayout(&form);
    auto *fields = new QFormLayout;
    auto *eSearch = new TRecherche(&form);
    // The search box works on the dataset behind prod.ds, the source of the grid and the family
    // edit, so the record it finds is the one they show.
    eSearch->setDataSet(prod.X);
    eSearch->setField(QStringLiteral("REF"));
    eSearch->setIndexName(QStringLiteral("IDX"));
    eSearch->setShowNew(true);
    auto *eFamille = new TqoDBLookupEdit(&form);
    // Two sources are involved: the data source and field name the product column that is edited,
    // the lookup source names the list to choose from. The code is what FAMILLE holds, while
    // LIBELLE is what the operator reads and types.
    eFamille->setDataSource(prod.ds);
    eFamille->setDataField(QStringLiteral("FAMILLE"));
    eFamille->setLookupSource(fam.ds);
    eFamille->setLookupField(QStringLiteral("CODE"));
    eFamille->setLookupDisplay(QStringLiteral("LIBELLE"));
    eFamille->setIndexName(QStringLiteral("IDX"));
    eFamille->setShowTitle(true);
    eFamille->setTitleCaption(QStringLiteral("Famille"));
    eFamille->setTitleColor(QColor(0x33, 0x66, 0xCC));
    eFamille->setShowSearch(true);
    eFamille->setShowNew(true);
    eFamille->setMinimumHeight(26);
    fields->addRow(QStringLiteral("Recherche (référence) :"), eSearch);
    fields->addRow(QStringLiteral("Famille du produit :"), eFamille);
    lay->addLayout(fields);
    auto *grid = new TProGrid(&form);
    grid->setDataSource(prod.ds);
    // Only the first pair spells out its type; the list takes its element type from it and the
    // other braces convert to that.
    for (auto [name, width] :
         {std::pair<const char *, int>{"REF", 80}, {"D", 260}, {"PRIX", 70}, {"FAMILLE", 70}}) {
        TFieldColumn *c = grid->AddColumn();
        c->setFieldName(QString::fromLatin1(name));
        c->setWidth(width);
    }
    grid->setSelectedIndex(1);
    grid->setShowMenu(true);
    lay->addWidget(grid, 1);
    auto *state = new QLabel(&form);
    lay->addWidget(state);
    auto *nav = new TqoDataLink(&form);
    nav->setObjectName(QStringLiteral("Navigator"));
    // Set before the data source, so that a button change raised by the connection itself also
    // reaches the label.
    nav->OnButtonSetChanged = [nav, state](QObject *) { state->setText(activeText(nav)); };
    nav->setDataSource(prod.ds);

    form.show();
    // Keyboard focus takes effect only in an active window, so the form is activated and waited
    // for before any key is sent.
    QApplication::setActiveWindow(&form);
    (void)QTest::qWaitForWindowActive(&form);
    eSearch->setFocus();
    eSearch->selectAll(); // as after tabbing into the box
    QTest::keyClicks(eSearch, QStringLiteral("caf"));
    // The operator picks another family for the coffee: the record goes into edit mode.
    eFamille->setFocus();
    eFamille->selectAll();
    // The "f" is needed: "boissons " alone also fits "Boissons chaudes", the family the coffee
    // already has. Return then accepts the match.
    QTest::keyClicks(eFamille, QStringLiteral("boissons f"));
    QTest::keyClick(eFamille, Qt::Key_Return);
    eFamille->selectAll();
    // Two families start with P, "Pâtisseries" and "Plats du jour". No Return follows, so the list
    // is still open when the picture is taken.
    QTest::keyClicks(eFamille, QStringLiteral("p"));

    if (!shot.isEmpty()) {
        // Armed before exec(), whose event loop fires it after the form has had time to paint. The
        // captured locals stay alive because main is still inside exec().
        QTimer::singleShot(400, [&] {
            // Grabs the screen and not the widget, so that a list dropped down in a window of its
            // own is in the picture. The area covers the form, placed at 20,20 with 720 by 460,
            // with a margin for its frame.
            const QPixmap pm = form.screen()->grabWindow(0, 0, 0, 760, 520);
            std::printf("%s\n", pm.save(shot) ? qPrintable(shot) : "not saved");
            app.quit();
        });
    }
    return app.exec();
}
