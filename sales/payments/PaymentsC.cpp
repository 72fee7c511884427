/*
 * Gives the shared payment windows their customer side. The French texts, the report folder, the
 * query templates and the column names are gathered in one TPaymentTexts, which each constructor
 * builds afresh and hands to its base class. The payment window also receives a new TC_RG as its
 * data, while the two lists work from the texts. The list of payments further seeds its criteria
 * from the row on which DM->Agents stands.
 */
#include "sales/payments/PaymentsC.h"

#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "platform/data/ClientDataSet.h"
#include "sales/payments/TC_RG.h"

namespace
{
TPaymentTexts customerTexts()
{
    TPaymentTexts t;
    t.Caption = QStringLiteral("Règlements client");
    t.ListCaption = QStringLiteral("Liste des règlements client");
    t.ThirdParty = QStringLiteral("Client :");
    t.AllThirdParties = QStringLiteral("Tous les clients");
    t.ThirdPartyColumn = QStringLiteral("Client");
    t.BalanceCaption = QStringLiteral("Créance :");
    t.Section = QStringLiteral("RGC");
    t.ReportFolder = QStringLiteral("Reports/Clients/Règlements");
    t.WindowClass = QStringLiteral("TMvtClient");
    t.ListTemplate = QStringLiteral("LocateQueries/RGC.sql");
    t.DocumentTemplate = QStringLiteral("LocateQueries/RGC.DOCUMENT.sql");
    t.AmountColumn = QStringLiteral("RECU");
    t.CriteriaThirdParty = QStringLiteral("CLIENT");
    t.DocumentThirdParty = QStringLiteral("CLIENT");
    // The numbers are the document kinds of TC_RG::KindLabel, so 4 and 7, both labelled "Facture"
    // there, share one text. A kind without a case, such as 0 or 8, gives an empty string.
    t.Question = [](int kind) -> QString {
        switch (kind) {
        case 1:
            return QStringLiteral("Le logiciel n'a détecté aucune avance associée à cette commande.");
        case 2:
            return QStringLiteral("Le logiciel n'a détecté aucune avance associée à ce BL.");
        case 3:
            return QStringLiteral("Le logiciel n'a détecté aucun règlement associé à ce BL.");
        case 4:
        case 7:
            return QStringLiteral("Le logiciel n'a détecté aucun règlement associé à cette facture.");
        case 5:
            return QStringLiteral("Le logiciel n'a détecté aucune avance associée à cette mission.");
        case 6:
            return QStringLiteral("Le logiciel n'a détecté aucun règlement associé à cette mission.");
        }
        return QString();
    };
    return t;
}
} // namespace

TMvtClient::TMvtClient(QWidget *parent) : TPaymentWindow(new TC_RG, customerTexts(), parent)
{
    setObjectName(QStringLiteral("MvtClient"));
}

TRGCDOCUMENT::TRGCDOCUMENT(QWidget *parent) : TPaymentDocumentList(customerTexts(), parent)
{
    setObjectName(QStringLiteral("RGCDOCUMENT"));
}

TRGC::TRGC(QWidget *parent) : TPaymentList(customerTexts(), true, parent)
{
    setObjectName(QStringLiteral("RGC"));
}

void TRGC::FillUserCriteria()
{
    auto value = [](const char *f) { return DM->Agents->FieldByName(QString::fromLatin1(f))->Value(); };
    auto set = [this](const char *f, const QVariant &v) {
        Criteria->FieldByName(QString::fromLatin1(f))->setValue(v);
    };
    // A null CX or CB falls back to 1, while a stored 0 is kept as it is.
    const QVariant cx = value("CX"), cb = value("CB");
    set("CX", cx.isNull() ? QVariant(1) : cx);
    set("CB", cb.isNull() ? QVariant(1) : cb);
    // These three have no fallback: a null is passed on to the criteria as null.
    for (const char *f : {"FCX", "ACX", "DCX"})
        set(f, value(f));
}
