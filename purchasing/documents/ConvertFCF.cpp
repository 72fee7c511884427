/*
 * Lists a supplier's purchase documents between two dates and, for the chosen one, the lines that
 * still have a quantity to carry over. The criteria live in a one-row in-memory dataset: ShowMe
 * fills it, a changed date edits it, and FindData passes it with the chosen template to
 * OpenTemplate, which reloads the documents. FindData then has the base picker follow the current
 * document's lines. ShowMe has to come first, since it sets both the template name and the
 * criteria row that the rest relies on.
 */
#include "purchasing/documents/ConvertFCF.h"
#include "purchasing/documents/RowSearches.h"
#include "documents/lineentry/GridRowEditor.h"
#include "components/qoExDBEdit.h"

#include "components/ProGrid.h"
#include "core/datamodule/Globals.h"
#include "core/datamodule/QueryTemplates.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDataG.h"
#include "platform/Guard.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/SqlDataSet.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

TConvertFCF::TConvertFCF(QWidget *parent) : TLinePicker(parent)
{
    setObjectName(QStringLiteral("TConvertFCF"));
    auto *l = new QVBoxLayout(this);
    auto *criteria = new QHBoxLayout;
    eNUMERO = new QLineEdit(this);
    eNUMERO->setObjectName(QStringLiteral("eNUMERO"));
    eNUMERO->setMaximumWidth(80);
    auto date = [this](const char *Name) {
        auto *d = new QDateEdit(this);
        d->setObjectName(QString::fromLatin1(Name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        return d;
    };
    eDEBUT = date("eDEBUT");
    eFIN = date("eFIN");
    criteria->addWidget(new QLabel(QStringLiteral("Critères de recherche"), this));
    criteria->addWidget(new QLabel(QStringLiteral("N° :"), this));
    criteria->addWidget(eNUMERO);
    criteria->addWidget(new QLabel(QStringLiteral("entre le :"), this));
    criteria->addWidget(eDEBUT);
    criteria->addWidget(new QLabel(QStringLiteral("et le :"), this));
    criteria->addWidget(eFIN);
    criteria->addSpacing(20);
    criteria->addWidget(new QLabel(QStringLiteral("Options de saisie"), this));
    UseMult = new QCheckBox(QStringLiteral("Utiliser les multiplicateurs de quantités"), this);
    UseMult->setObjectName(QStringLiteral("UseMult"));
    UseMult->setChecked(true);
    criteria->addWidget(UseMult);
    criteria->addStretch(1);
    l->addLayout(criteria);
    // textEdited fires for typing only, not for a text set by code. The search runs at each
    // keystroke, so typing 125 looks for 1, then 12, then 125. Text that is not a whole number
    // becomes 0.
    connect(eNUMERO, &QLineEdit::textEdited, this, GuardSlot([this](const QString &Text) {
                if (!Text.trimmed().isEmpty() && Documents->Active())
                    Documents->Locate(QStringLiteral("NUMERO"), Text.trimmed().toInt());
            }));
    // dateChanged is also emitted when code sets the date, which is why ShowMe blocks the signals
    // of both edits while it fills them.
    connect(eDEBUT, &QDateEdit::dateChanged, this,
            GuardSlot([this](const QDate &) { dateChanged(eDEBUT, QStringLiteral("DEBUT")); }));
    connect(eFIN, &QDateEdit::dateChanged, this,
            GuardSlot([this](const QDate &) { dateChanged(eFIN, QStringLiteral("FIN")); }));
    // The remainder is QTE*MQX less MOUVEMENT in stock units, and that divided by MQX in purchase
    // units. With QTE 10, MQX 12 and MOUVEMENT 36, QTE comes back as 84 and QX as 7; at MOUVEMENT
    // 120 the line is no longer listed. LIV is written as a difference that gives 0, so the
    // quantity to take starts at zero on each line.
    Build(QStringLiteral("SELECT CODE, NUMERO, OPDATE, LIVFACT, DATEFACT FROM BE"),
          QStringLiteral(
              "SELECT B.PRODUIT, B.LOT, \r\n       B.QTE*B.MQX-B.MOUVEMENT AS QTE, \r\n       "
              "(B.QTE*B.MQX-B.MOUVEMENT)/B.MQX AS QX, \r\n       B.MQX, B.PUHT, B.MPRIX, B.NAUTO AS "
              "NL, B.TVA,\r\n       B.TIC, B.UTIC, B.REMISE, B.TREMISE, B.AUTRES,\r\n\r\n       C.REF, "
              "C.D, C.REF_O, B.QTE-B.QTE AS LIV\r\nFROM DETAILSBR B, PRODUITS C\r\nWHERE  "
              "(B.NBON=:BE)\r\nAND    (B.QTE*B.MQX>B.MOUVEMENT)\r\nAND    (B.PRODUIT=C.CODE)\r\nAND  "
              "  (B.DOCUMENT=0)"),
          QStringLiteral("BE"));
    // The query returns only the product and lot codes, so the lot's number is worked out row by
    // row. This NUMERO is the lot's, whereas NUMERO in the documents list is the document's own
    // number.
    Details->AddField(QStringLiteral("NUMERO"), ftString, 100, fkCalculated);
    Details->OnCalcFields = [](TDataSet *D) {
        D->FieldByName(QStringLiteral("NUMERO"))
            ->setValue(LotNumber(D->FieldByName(QStringLiteral("PRODUIT"))->AsInteger(),
                                 D->FieldByName(QStringLiteral("LOT"))->AsInteger()));
    };
    // The order of the line columns matters: the UseMult handler below reaches the remainder by
    // its position, 4 counting from zero.
    SetColumns({{QStringLiteral("NUMERO"), QStringLiteral("N°")},
                {QStringLiteral("OPDATE"), QStringLiteral("Date")},
                {QStringLiteral("TTC"), QStringLiteral("Total TTC")},
                {QStringLiteral("LIVFACT"), QStringLiteral("N° de facture")}},
               {{QStringLiteral("REF"), QStringLiteral("Réf.")},
                {QStringLiteral("D"), QStringLiteral("Désignation")},
                {QStringLiteral("PUHT"), QStringLiteral("P.U.H.T")},
                {QStringLiteral("NUMERO"), LotNumberCaption()},
                {QStringLiteral("QX"), QStringLiteral("Reliquat")},
                {QStringLiteral("LIV"), QStringLiteral("Quantité")}});
    // a line of a long document is found by its reference or designation as it is typed over
    // their columns; the keys then go to the quantity taken, where they land anyway
    auto *searches = new TRowSearches(Lines, Details);
    // Checked each time a search is to be offered, so the searches stay away while no document's
    // lines are open or the document has none left.
    const auto hasLines = [this] { return Details->Active() && !Details->IsEmpty(); };
    rxREF = searches->Add(QStringLiteral("rxREF"), QStringLiteral("REF"), hasLines);
    rxD = searches->Add(QStringLiteral("rxD"), QStringLiteral("D"), hasLines);
    searches->Link();
    searches->Next = [this] { return LivEdit; };
    Lines->Landing = [this] { return LivEdit; };
    // Only the field shown in the column changes: the line of 84 stock units in packs of 12 shows
    // 7 when ticked and 84 when not. The box was ticked before this connection was made, which
    // agrees with the column starting on QX.
    connect(UseMult, &QCheckBox::toggled, this, [this](bool packs) {
        // the remainder in purchase units or in stock units
        if (GDetails->Columns().Count() > 4)
            GDetails->Columns()[4]->setFieldName(packs ? QStringLiteral("QX") : QStringLiteral("QTE"));
    });
    // Created empty: until ShowMe appends its row, dateChanged finds nothing to edit and returns.
    Criteria = new TClientDataSet(this);
    Criteria->setObjectName(QStringLiteral("Criteria"));
    Criteria->FieldDefs() << TFieldDef(QStringLiteral("FOURNISSEUR"), ftInteger)
                          << TFieldDef(QStringLiteral("DEBUT"), ftDate)
                          << TFieldDef(QStringLiteral("FIN"), ftDate);
    Criteria->CreateDataSet();
}

void TConvertFCF::ShowMe(int Supplier, const QString &FileName)
{
    m_fileName = FileName;
    TDM::ApplyFormLook(this);
    // Closing and creating the dataset again drops the row of an earlier call, so the criteria
    // hold a single row however often the picker is shown.
    Criteria->Close();
    Criteria->CreateDataSet();
    Criteria->Append();
    Criteria->FieldByName(QStringLiteral("FOURNISSEUR"))->setAsInteger(Supplier);
    // The fiscal year's start is only the fallback; the company's own DEBUT replaces it when the
    // company record is open and that field is filled.
    QDate first = FiscalYearStart();
    if (DM && DM->Entreprise && DM->Entreprise->Active())
        if (TField *d = DM->Entreprise->FindField(QStringLiteral("DEBUT")); d && !d->IsNull())
            first = d->AsDateTime().date();
    Criteria->FieldByName(QStringLiteral("DEBUT"))->setValue(first);
    Criteria->FieldByName(QStringLiteral("FIN"))->setValue(FiscalYearEnd());
    Criteria->Post();
    {
        // Without the blockers each setDate could run dateChanged, which would write the criteria
        // again and reload the documents before FindData does so below.
        const QSignalBlocker a(eDEBUT), b(eFIN);
        eDEBUT->setDate(first);
        eFIN->setDate(FiscalYearEnd());
    }
    FindData();
    show();
}

// Shared by both date edits; Field names the criteria column that takes the date. The row is
// posted before the reload so that the query is given the new bound.
void TConvertFCF::dateChanged(QDateEdit *Edit, const QString &Field)
{
    if (!Criteria->Active() || Criteria->IsEmpty())
        return;
    Criteria->Edit();
    Criteria->FieldByName(Field)->setValue(Edit->date());
    Criteria->Post();
    FindData();
}

void TConvertFCF::FindData()
{
    // A criteria row still being inserted is not complete yet, so nothing is read until it is
    // posted.
    if (Criteria->State() == dsInsert)
        return;
    // The former document's lines are closed before the list changes, so they cannot stay on show
    // beside a document they do not belong to.
    CloseDetails();
    OpenTemplate(Criteria, Documents, ExeFolder + QStringLiteral("LocateQueries/") + m_fileName, true);
    FollowDocument();
}
