#pragma once

#include "sales/documents/SalesEditor.h"
#include "sales/orders/BCC_Data.h"

class QComboBox;
class QPushButton;

// "Bon de Commande Client": customer orders listed, entered, printed, duplicated, cancelled
// and resumed, on the shared sales editor core.
class TBCCF : public TSalesEditor
{
    Q_OBJECT
public:
    static const TSalesEditorElements Elements;
    explicit TBCCF(QWidget *parent = nullptr);

    TDataBC *Data = nullptr;
    int Origine = 0; // the order being duplicated, 0 none
    QPushButton *Annuler = nullptr;
    QPushButton *Dupliquer = nullptr;
    QPushButton *AnnulerTout = nullptr;
    QComboBox *Modele = nullptr; // "Afficher"

    void PostBCC() { PostHeader(); }
    void AnnulerClick();
    void DupliquerClick();
    void AnnulerToutClick();
    void PrintDocument() override;

protected:
    bool OwnNavigatorAction(int Index) override;
    QString ListTemplate() const override;
    void LineEditorsShown(bool NewRow, bool Cleared) override;
};
