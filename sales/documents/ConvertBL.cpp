/*
 * Lets the operator choose a customer's delivery notes and the quantities of their lines to
 * invoice. Codes is a one-row dataset with the criteria; Rechercher runs the query template with
 * it to fill VAC, the list of notes, and the current note's open lines are loaded into BL, where
 * QX is typed. Selection or CurrentLine then hands the lines to the host, which calls Invoiced
 * afterwards. m_loading silences the scroll and date handlers while the code itself moves the
 * data, and ShowMe has to come first because it creates Codes.
 */
#include "sales/documents/ConvertBL.h"

#include "documents/editor/DocumentWidgets.h"

#include "components/ProGrid.h"
#include "components/qoDataSet.h"
#include "core/datamodule/Globals.h"
#include "documents/lineentry/LineEntryOverlay.h"
#include "core/datamodule/QueryTemplates.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDataG.h"
#include "core/datamodule/TDM_Keys.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/data/SqlDataSet.h"
#include "sales/documents/PickerTools.h"
#include "sales/documents/SalesLists.h"
#include "sales/documents/SalesPricing.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QVBoxLayout>

namespace
{

TField *F(const TDataSet *D, const char *Name)
{
    return D->FieldByName(QString::fromUtf8(Name));
}

} // namespace

TConvertBL::TConvertBL(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ConvertBL"));
    // The datasets come first because the grids are built on them, and the wiring comes last
    // because it needs every widget. The row of filters begun in buildCriteria is completed in
    // buildLineEntry, once the line grid exists.
    createLists();

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout *filters = buildCriteria(v);
    v->addWidget(buildLists(), 1);
    buildLineEntry(filters);
    wireLists();
}

void TConvertBL::createLists()
{
    // Only the fields are defined here; ShowMe creates the dataset itself at its first call.
    Codes = new TqoDataSet(this);
    Codes->setObjectName(QStringLiteral("Codes"));
    for (const char *n : {"CLIENT", "DETAIL", "PRODUIT"})
        Codes->FieldDefs().append(TFieldDef(QString::fromLatin1(n), ftInteger));
    for (const char *n : {"DEBUT", "FIN"})
        Codes->FieldDefs().append(TFieldDef(QString::fromLatin1(n), ftDate));

    VAC = SalesLists::Simple(this, "VAC");
    VAC->AddField(QStringLiteral("EstablishedBy"), ftString, 100, fkCalculated);
    VAC->OnCalcFields = [](TDataSet *D) {
        if (DM)
            F(D, "EstablishedBy")->setAsString(DM->NomDuCommercial(F(D, "COMMERCIAL")->AsInteger()));
    };
    // The open quantity in packs of the line; QX is what the operator types.
    BL = SalesLists::Simple(
        this, "BL",
        QStringLiteral(
            "SELECT A.NAUTO, A.ITEM, A.PRODUIT, A.LOT, "
            "(A.QTE*COALESCE(A.MQX, 1)-COALESCE(A.MOVEMENT, 0))/COALESCE(NULLIF(A.MQX, 0), 1) AS QTE, "
            "COALESCE(NULLIF(A.MQX, 0), 1) AS MQX, A.PUHT, A.MPRIX, A.REMISE, A.TREMISE, B.REF, B.D, "
            "B.REF_O, A.TIC, A.UTIC, A.TVA, 0.00 AS QX\r\nFROM DETAILBL A, PRODUITS B\r\n"
            "WHERE (A.BL=:BL)\r\nAND (A.QTE*COALESCE(A.MQX, 1)-COALESCE(A.MOVEMENT, 0)>0)\r\n"
            "AND (A.PRODUIT=B.CODE)\r\nORDER BY A.ITEM, A.NAUTO"));
    BL->AddField(QStringLiteral("LotNumber"), ftString, 100, fkCalculated);
    BL->AddField(QStringLiteral("Qt"), ftFloat, 0, fkCalculated);
    BL->AddField(QStringLiteral("eQX"), ftFloat, 0, fkCalculated);
    // For 10 packs of 12 with a MOVEMENT of 30, the query gives QTE = (120-30)/12 = 7.5 packs, and
    // eQX turns that back into 90 units. Lines with nothing open are left out by the query.
    BL->OnCalcFields = [](TDataSet *D) {
        F(D, "LotNumber")->setAsString(LotNumber(F(D, "PRODUIT")->AsInteger(), F(D, "LOT")->AsInteger()));
        const double open = F(D, "QTE")->AsFloat();
        F(D, "Qt")->setAsFloat(open);
        F(D, "eQX")->setAsFloat(open * F(D, "MQX")->AsFloat());
    };
}

QHBoxLayout *TConvertBL::buildCriteria(QVBoxLayout *v)
{
    const SalesLists::TPickerTop top = SalesLists::PickerTop(this, v, "N° du bon :", "eDebut", "eFin");
    eNUMERO = top.Number;
    eDebut = top.Debut;
    eFin = top.Fin;
    UseMult = top.UseMult;
    // The notes holding one product, and searches over the selected note's lines.
    auto *filters = new QHBoxLayout;
    eProduit = SalesLists::ProductCriterion(this, filters, [this](int Product) {
        Codes->Edit();
        // No product is stored as null, not as code 0.
        F(Codes, "PRODUIT")->setValue(Product ? QVariant(Product) : QVariant());
        Codes->Post();
        Rechercher();
    });
    v->addLayout(filters);
    return filters;
}

QSplitter *TConvertBL::buildLists()
{
    auto *split = new QSplitter(Qt::Horizontal, this);
    UDetails = SalesLists::Grid(split, "UDetails", VAC,
                                {{"PRINTED", " ", 24},
                                 {"NUMERO", "N°", 70},
                                 {"OPDATE", "Date", 90},
                                 {"TTC", "Total TTC", 90},
                                 {"EstablishedBy", "Etabli par", 110},
                                 {"DT", "Date et heure", 130}});
    GDetails = SalesLists::Grid(split, "GDetails", BL,
                                {{"Qt", "Reliquat", 70},
                                 {"QX", "Quantité", 70},
                                 {"REF", "Réf.", 90},
                                 {"REF_O", "Réf. d'origine", 90},
                                 {"D", "Désignation", 220},
                                 {"LotNumber", qPrintable(LotNumberCaption()), 90},
                                 {"PUHT", "P.U.H.T", 90}});
    SalesLists::ShowPrintedMark(UDetails, VAC);
    SortByNumberOrDate(UDetails, VAC);
    split->setStretchFactor(1, 2);
    split->setSizes({420, 880});
    return split;
}

void TConvertBL::buildLineEntry(QHBoxLayout *filters)
{
    m_quantity = new SalesLists::TTypedQuantity(GDetails, BL, QStringLiteral("QX"), "eQX");
    eQX = m_quantity->Edit;
    // The result follows the order of the names passed in, so this list and the three assignments
    // below must be kept in step.
    const QList<TRecherche *> searches =
        SalesLists::LineSearches(this, filters, BL, {"REF", "D", "REF_O"}, eQX);
    rxREF = searches[0];
    rxD = searches[1];
    eREF_O = searches[2];
}

void TConvertBL::wireLists()
{
    // Closing and opening VAC also scrolls it. Without the flag, one search could load the lines
    // of a note several times.
    VAC->AfterScroll = [this](TDataSet *) {
        if (!m_loading)
            Guarded([this] { noteScrolled(); });
    };
    // Follow is held back as well while Selection walks the lines, or the quantity editor would
    // trail along every row.
    BL->AfterScroll = [this](TDataSet *) {
        if (!m_loading)
            m_quantity->Follow();
    };
    SalesLists::LocateByNumber(eNUMERO, VAC);
    for (QDateEdit *d : {eDebut, eFin})
        connect(d, &QDateEdit::dateChanged, this, GuardSlot([this](const QDate &) { periodChanged(); }));
    connect(UseMult, &QCheckBox::toggled, this,
            GuardSlot([this](bool Packs) { SalesLists::ShowRemainder(GDetails, Packs); }));
}

void TConvertBL::periodChanged()
{
    // ShowMe sets both dates itself, which must not start a search for each, and before its first
    // call there is no criteria row to edit.
    if (m_loading || !Codes->Active())
        return;
    Codes->Edit();
    F(Codes, "DEBUT")->setValue(eDebut->date());
    F(Codes, "FIN")->setValue(eFin->date());
    Codes->Post();
    Rechercher();
}

void TConvertBL::ShowMe(int Client, int Nature)
{
    TDM::ApplyFormLook(this);
    // The whole period of the company, the customer and the nature the host gives.
    const QDate start = SalesLists::CompanyStart();
    const QDate end = FiscalYearEnd();
    // Raised before the ranges are set, because setDateRange can already move a date and emit
    // dateChanged.
    m_loading = true;
    for (QDateEdit *d : {eDebut, eFin})
        d->setDateRange(start, end);
    eDebut->setDate(start);
    eFin->setDate(end);
    if (!Codes->Active())
        Codes->CreateDataSet();
    // Codes keeps a single row: appended the first time, edited afterwards. PRODUIT is not among
    // the values written, so a product chosen earlier remains a criterion.
    Codes->IsEmpty() ? Codes->Append() : Codes->Edit();
    const std::initializer_list<std::pair<const char *, QVariant>> values{
        {"DEBUT", start}, {"FIN", end}, {"CLIENT", Client}, {"DETAIL", Nature}};
    for (const auto &[name, value] : values)
        F(Codes, name)->setValue(value);
    Codes->Post();
    m_loading = false;
    Rechercher();
    show();
}

void TConvertBL::Rechercher()
{
    // Note() gives 0 when the list is empty, so -1 marks that no lines are loaded. It forces a
    // reload even if the search brings the same note to the front.
    m_note = -1;
    m_loading = true;
    VAC->Close();
    OpenTemplate(Codes, VAC, ExeFolder + QStringLiteral("LocateQueries/Convert.BL.SQL"), true);
    m_loading = false;
    // Called directly because the scroll handler was silenced while VAC opened.
    noteScrolled();
}

int TConvertBL::Note() const
{
    return VAC->Active() && !VAC->IsEmpty() ? F(VAC, "CODE")->AsInteger() : 0;
}

bool TConvertBL::Multipliers() const
{
    return UseMult->isChecked();
}

void TConvertBL::noteScrolled()
{
    const int note = Note();
    // Reloading the same note would put QX back to the 0.00 the query selects and lose what was
    // typed. Moving to another note does drop those quantities.
    if (note == m_note && BL->Active())
        return;
    m_note = note;
    m_loading = true;
    BL->Close();
    BL->InnerQuery()->ParamByName(QStringLiteral("BL"))->setValue(note);
    BL->Open();
    BL->LogChanges = true;
    // With a product chosen in the criteria, each note shows its line of that product.
    const int product = Codes->Active() ? F(Codes, "PRODUIT")->AsInteger() : 0;
    // If the product is not among the open lines, the list simply stays where it opened.
    if (product)
        BL->Locate(QStringLiteral("PRODUIT"), product);
    m_loading = false;
    m_quantity->Follow();
}

QList<TFactureDM::TNoteLine> TConvertBL::Selection()
{
    QList<TFactureDM::TNoteLine> lines;
    if (!BL->Active() || BL->IsEmpty())
        return lines;
    // A quantity still in the editor has not reached QX yet; without this step the last one typed
    // would be missing from the result.
    if (eQX->isVisible())
        m_quantity->Store();
    m_loading = true;
    // Only lines with a quantity above 0 are taken, and the walk leaves BL at its end. QX is
    // passed on as typed, without conversion between packs and units.
    for (BL->First(); !BL->Eof(); BL->Next())
        if (F(BL, "QX")->AsFloat() > 0)
            lines.append({F(BL, "NAUTO")->AsInteger(), F(BL, "QX")->AsFloat()});
    m_loading = false;
    return lines;
}

QList<TFactureDM::TNoteLine> TConvertBL::CurrentLine() const
{
    if (!BL->Active() || BL->IsEmpty())
        return {};
    // Takes everything still open on the line, whatever was typed in QX. For 7.5 packs of 12 it
    // gives 7.5 when UseMult is ticked and 90 otherwise.
    const double open = F(BL, "Qt")->AsFloat();
    return {{F(BL, "NAUTO")->AsInteger(), Multipliers() ? open : open * F(BL, "MQX")->AsFloat()}};
}

void TConvertBL::Invoiced()
{
    // Read before the search, which reopens VAC and loses the position.
    const int note = Note();
    Rechercher();
    // A note no longer listed leaves the selection where the search put it. If the scroll handler
    // has already loaded the lines, noteScrolled returns at once.
    if (note && VAC->Locate(QStringLiteral("CODE"), note))
        noteScrolled();
}
