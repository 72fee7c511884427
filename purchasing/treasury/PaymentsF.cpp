/*
 * Fits the shared payment windows to the supplier side. One function gives the captions, column
 * names and template paths, and each of the three windows passes a fresh copy to its base
 * constructor. The payment window also gets a TF_RG, which holds the supplier's tables and
 * allocation rules. The full list adds the restrictions of the connected user to its criteria.
 */
#include "purchasing/treasury/PaymentsF.h"

#include "core/datamodule/SimpleDataSet.h"
#include "core/datamodule/TDM.h"
#include "platform/data/ClientDataSet.h"
#include "purchasing/treasury/RGF_Data.h"

namespace
{
TPaymentTexts supplierTexts()
{
    TPaymentTexts t;
    t.Caption = QStringLiteral("Règlements fournisseur");
    t.ListCaption = QStringLiteral("Liste des règlements fournisseur");
    t.ThirdParty = QStringLiteral("Fournisseur :");
    t.AllThirdParties = QStringLiteral("Tous les fournisseurs");
    t.ThirdPartyColumn = QStringLiteral("Fournisseur");
    t.BalanceCaption = QStringLiteral("Dette :");
    t.Section = QStringLiteral("RGF");
    t.ReportFolder = QStringLiteral("Reports/Fournisseurs/Règlements");
    t.WindowClass = QStringLiteral("TMvtFournisseur");
    t.ListTemplate = QStringLiteral("LocateQueries/RGF.sql");
    t.DocumentTemplate = QStringLiteral("LocateQueries/RGF.DOCUMENT.sql");
    t.AmountColumn = QStringLiteral("MONTANT");
    t.CriteriaThirdParty = QStringLiteral("FOURNISSEUR");
    t.DocumentThirdParty = QStringLiteral("TX");
    // Kinds 1 and 2 speak of an advance and 3 to 7 of a payment, the same split TF_RG makes when
    // it caps an allocation. Kinds 0 and 8 and unknown ones fall through to a null QString, so
    // they bring no question text.
    t.Question = [](int kind) -> QString {
        switch (kind) {
        case 1:
            return QStringLiteral("Le logiciel n'a détecté aucune avance associée à cette commande.");
        case 2:
            return QStringLiteral("Le logiciel n'a détecté aucune avance associée à cette livraison.");
        case 3:
            return QStringLiteral("Le logiciel n'a détecté aucun règlement associé à cette entrée.");
        case 4:
            return QStringLiteral("Le logiciel n'a détecté aucun règlement associé à cette facture.");
        case 5:
            return QStringLiteral("Le logiciel n'a détecté aucun règlement associé à cette importation.");
        case 6:
        case 7:
            return QStringLiteral("Le logiciel n'a détecté aucun règlement associé à ce bon de charges.");
        }
        return QString();
    };
    return t;
}
} // namespace

// The TF_RG is created without a parent, so its lifetime rests with the base window that receives
// it.
TMvtFournisseur::TMvtFournisseur(QWidget *parent) : TPaymentWindow(new TF_RG, supplierTexts(), parent)
{
    setObjectName(QStringLiteral("MvtFournisseur"));
}

TRGFDOCUMENT::TRGFDOCUMENT(QWidget *parent) : TPaymentDocumentList(supplierTexts(), parent)
{
    setObjectName(QStringLiteral("RGFDOCUMENT"));
}

TRGF::TRGF(QWidget *parent) : TPaymentList(supplierTexts(), false, parent)
{
    setObjectName(QStringLiteral("RGF"));
}

void TRGF::FillUserCriteria()
{
    // The supplier restrictions are the user's own (FFX, AFX, DFX), whatever his customer ones.
    auto value = [](const char *f) { return DM->Agents->FieldByName(QString::fromLatin1(f))->Value(); };
    auto set = [this](const char *f, const QVariant &v) {
        Criteria->FieldByName(QString::fromLatin1(f))->setValue(v);
    };
    // A null FX or CB becomes 1 before it reaches the criteria, while FFX, AFX and DFX are copied
    // as they stand, nulls included. The list template therefore has to cope with a null in those
    // three.
    const QVariant fx = value("FX"), cb = value("CB");
    set("FX", fx.isNull() ? QVariant(1) : fx);
    set("CB", cb.isNull() ? QVariant(1) : cb);
    for (const char *f : {"FFX", "AFX", "DFX"})
        set(f, value(f));
}
