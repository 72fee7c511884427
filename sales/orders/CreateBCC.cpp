/*
 * Turns a quote into a customer order, through a small dialog that gathers the choices and a
 * function that does the work. TCreateBCC is given the quote by SetSource, and its convert button
 * packs the choices into a TQuoteConversion for ConvertQuote. That function checks the quote,
 * picks a number, then inserts the header and has the database procedure DEVIS_TO_BC run in the
 * same transaction. It returns the new order's code, which the dialog keeps in Converted and uses
 * to show the order in the main window.
 */
#include "sales/orders/CreateBCC.h"
#include "core/session/OptionNames.h"

#include "documents/DocumentActions.h"
#include "core/datamodule/Globals.h"
#include "core/session/Rights.h"
#include "core/datamodule/Routines.h"
#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "core/datamodule/TDM_Keys.h"
#include "core/datamodule/TDataG.h"
#include "core/mainwindow/TMF.h"
#include "core/datamodule/UDataServices.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/SqlDataSet.h"
#include "sales/documents/CreateFacture.h"
#include "sales/documents/DocumentPieces.h"
#include "sales/documents/PFX_Select.h"
#include "sales/documents/SharedDialogs.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{

QVariant QuoteValue(TDataSet *Quote, const char *Field)
{
    return Quote->FieldByName(QString::fromLatin1(Field))->Value();
}

// A quote counts as converted once a row of DC carries its ID in DEVIS. ConvertQuote asks twice:
// before starting, and again after a failed attempt.
bool QuoteConverted(const QVariant &Id)
{
    return SelectValue(TDM::SQLConName, QStringLiteral("SELECT COUNT(*) FROM DC WHERE DEVIS=?"), {Id})
               .toInt() > 0;
}

// The number is looked up within one year and without regard to prefix, in line with the series
// declared for orders, so number 12 may exist once in each year.
bool OrderNumberTaken(int Year, int Numero)
{
    return SelectValue(TDM::SQLConName,
                       QStringLiteral("SELECT COUNT(*) FROM BCC WHERE (EXERCICE=?) AND (NUMERO=?)"),
                       {Year, Numero})
               .toInt() > 0;
}

// Shared by the early checks and the checks after a failure, so the user reads the same sentence
// whichever one finds the conflict.
const QString ConvertedText =
    QStringLiteral("Le devis en question a déja fait l'objet d'une conversion en commade.");
const QString ClashText = QStringLiteral("Une autre commande portant le même numéro existe déjà.");

} // namespace

// Raises an exception for each refusal and returns only when the order is stored. The checks that
// need no writing come first.
int ConvertQuote(TDataSet *Quote, const TQuoteConversion &R)
{
    if (!Quote || !Quote->Active() || Quote->IsEmpty())
        throw Exception(QStringLiteral("Aucun devis n'est sélectionné."));
    const int client = QuoteValue(Quote, "CLIENT").toInt();
    // "Aux bons de commandes": the customer's required fields.
    if (OptTypeGest[Gest::RequiredFieldsOnOrders])
        TDM::CheckClientFields(client);
    // The third parties are read when first needed; the quote's list may not have needed them.
    if (DM && DM->TX && !DM->TX->Active())
        TDM::RefreshDataSet(DM->TX);
    if (IsProspect(client))
        throw Exception(
            QStringLiteral("Convertissez d'abord ce prospect en client afin de pouvoir continuer."));
    // Pending edits are stored first because DEVIS_TO_BC receives only the quote's ID and cannot
    // see values still held in the editor.
    if (Quote->State() == dsEdit || Quote->State() == dsInsert)
        Quote->Post();
    const QVariant id = QuoteValue(Quote, "ID");
    if (QuoteConverted(id))
        throw Exception(ConvertedText);
    const QDateTime date =
        R.OnWorkingDate ? QDateTime(WorkingDate(), QTime(0, 0)) : QuoteValue(Quote, "OPDATE").toDateTime();
    // The year follows the order's date, not necessarily the quote's: a December quote converted
    // on a January working date is numbered in the new year.
    const int year = date.date().year();
    if (R.Forced && OrderNumberTaken(year, R.Numero))
        throw Exception(ClashText);
    // These stay empty when the agents or parameters dataset is closed or, for the two delays,
    // when the column is missing; the conversion goes on without them.
    QVariant mp, delai, tdelai;
    if (DM && DM->Agents && DM->Agents->Active())
        mp = DM->Agents->FieldByName(QStringLiteral("MP"))->Value();
    if (DM && DM->Params && DM->Params->Active() && !DM->Params->IsEmpty()) {
        if (TField *f = DM->Params->FindField(QStringLiteral("DELAI")))
            delai = f->Value();
        if (TField *f = DM->Params->FindField(QStringLiteral("TDELAI")))
            tdelai = f->Value();
    }
    // A refusal that is neither a conversion made meanwhile nor a forced number taken is tried
    // again a few times (a number another order just took gets the next one).
    constexpr int Attempts = 3;
    for (int attempt = 1;; ++attempt) {
        // Key and automatic number are drawn afresh on each pass, so a retry does not run into the
        // same clash again.
        const int code = RandomKey();
        // With 41 as the highest number of the year the order gets 42. In a year without orders
        // MAX is null, which toInt reads as 0, so numbering starts at 1.
        const int numero =
            R.Forced ? R.Numero
                     : SelectValue(TDM::SQLConName,
                                   QStringLiteral("SELECT MAX(NUMERO) FROM BCC WHERE (EXERCICE=?)"), {year})
                               .toInt() +
                           1;
        try {
            // The header must come first, since DEVIS_TO_BC is passed its code. Sharing one
            // transaction keeps a failing procedure from leaving an order header behind.
            ExecuteInOneTransaction(
                {{QStringLiteral(
                      "INSERT INTO BCC (CODE, NUMERO, PFX, COMMERCIAL, CLIENT, OPDATE, RESERVATION, PRIX, "
                      "NOTVA, NOTIC, MP, DELAI, TDELAI, ETAT)\nVALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                      "?, 0)"),
                  {code, numero, R.Prefix, UserCode, client, date, R.Reservation ? 1 : 0,
                   QuoteValue(Quote, "PRIX"), QuoteValue(Quote, "NOTVA"), QuoteValue(Quote, "NOTIC"), mp,
                   delai, tdelai}},
                 {QStringLiteral("EXECUTE PROCEDURE DEVIS_TO_BC(?, ?)"), {id, code}}});
            return code;
        } catch (const Exception &) {
            // The cause is found by asking the database again rather than by reading the error
            // text. These two cases would fail on every retry, so they end the loop at once.
            if (QuoteConverted(id))
                throw Exception(ConvertedText);
            if (R.Forced && OrderNumberTaken(year, R.Numero))
                throw Exception(ClashText);
            // The third failure is rethrown as it came, keeping the original message. The loop has
            // no other way out than this, the two refusals above or the return.
            if (attempt >= Attempts)
                throw;
        }
    }
}

TCreateBCC::TCreateBCC(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CreateBCC"));
    setWindowTitle(QStringLiteral("Conversion d'un devis en bon de commande"));
    auto *v = new QVBoxLayout(this);
    // The two radio buttons share the dialog as parent, so Qt makes them exclusive: choosing one
    // clears the other.
    cbAuto = new QRadioButton(QStringLiteral("Ne pas forcer,  Obtenir automatiquement"), this);
    cbAuto->setObjectName(QStringLiteral("cbAuto"));
    cbAuto->setChecked(true);
    v->addWidget(cbAuto);
    auto *h = new QHBoxLayout;
    Forcer = new QRadioButton(QStringLiteral("Forcer le numéro :"), this);
    Forcer->setObjectName(QStringLiteral("Forcer"));
    eNumero = new QSpinBox(this);
    eNumero->setObjectName(QStringLiteral("eNumero"));
    eNumero->setRange(1, 2147483646);
    h->addWidget(Forcer);
    h->addWidget(eNumero);
    v->addLayout(h);
    DateIsDifferent =
        new QCheckBox(QStringLiteral("La date de la commande est différente de la date du devis"), this);
    DateIsDifferent->setObjectName(QStringLiteral("_DateIsDifferent"));
    DateIsDifferent->setChecked(OptTypeGest[Gest::OrderDateDiffersFromQuote]);
    // Only an administrator may change the box, because converting writes its state back as the
    // company's option. For others it merely shows the setting that will apply.
    DateIsDifferent->setEnabled(IsAdmin());
    v->addWidget(DateIsDifferent);
    v->addWidget(
        new QLabel(QStringLiteral("Cochez cette case s'il s'agit d'une réseravtion de marchandise et non "
                                  "d'une commande ordinaire"),
                   this));
    cbReservation = new QCheckBox(QStringLiteral("Réservation"), this);
    cbReservation->setObjectName(QStringLiteral("cbReservation"));
    // The order takes the box, preset to the user's own choice for new orders.
    if (DM && DM->Agents && DM->Agents->Active())
        if (TField *f = DM->Agents->FindField(QStringLiteral("TCOMMANDES")))
            cbReservation->setChecked(f->AsInteger() == 1);
    v->addWidget(cbReservation);
    AddConvertButtons(this, v, eNumero, Forcer, [this] { ConvertBtnClick(); });
}

// Only the pointer is kept, so the dataset must stay alive, and on the wanted quote, until the
// conversion is done.
void TCreateBCC::SetSource(TDataSet *Source, int)
{
    // The menu item's Tag names no variant of the conversion.
    m_quote = Source;
}

void TCreateBCC::ConvertBtnClick()
{
    if (!m_quote)
        throw Exception(QStringLiteral("Aucun devis n'est sélectionné."));
    // The company's date option follows the box.
    KeepCompanyOption(12, DateIsDifferent->isChecked());
    TQuoteConversion r;
    r.Forced = Forcer->isChecked();
    // Read in both modes, but ConvertQuote uses it only when Forced is set.
    r.Numero = eNumero->value();
    r.OnWorkingDate = DateIsDifferent->isChecked();
    r.Reservation = cbReservation->isChecked();
    r.Prefix = ChooseDocumentPrefix(2);
    // A refusal leaves here as an exception, so accept is not reached and the dialog stays open
    // for another try.
    Converted = ConvertQuote(m_quote, r);
    accept();
    // Without a main window there is nowhere to show the order; the conversion is already complete
    // and Converted holds its code.
    if (!MF)
        return;
    ShowConvertedDocument(
        QStringLiteral("TBCCF"), Converted,
        QStringLiteral("Le logiciel ne peut pas accéder à la commande en question.\rÔtez les "
                       "filtres pour y accéder."));
}
