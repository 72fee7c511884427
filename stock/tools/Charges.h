#pragma once

#include "stock/tools/CodeLists.h"

class QComboBox;

// The twin list editors of charges ("Charges et prestations": products of nature 10) and legal
// forms ("Formes juridiques"): a code typed once on a new row (or made from the designation),
// changed afterwards only by the rename button; a pending row is posted on closing, its
// refusal shown before it is dropped.
class TChargesF : public TCodeListF
{
    Q_OBJECT
public:
    explicit TChargesF(QWidget *parent = nullptr);
    void FormShow() override;
    void NavigatorExecute(QObject *Sender, int Index, bool &Continue) override;
    // "Modifier le code de la charge".
    bool EditerCODE();
    // Closing: the pending row posted, or dropped after its refusal is shown.
    void LeavePending();
    QComboBox *eTTIC = nullptr, *eLot = nullptr;

protected:
    void closeEvent(QCloseEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;

private:
    void beforePost(TDataSet *D);
    void syncRow();
};

class TFormesF : public TCodeListF
{
    Q_OBJECT
public:
    explicit TFormesF(QWidget *parent = nullptr);
    void NavigatorExecute(QObject *Sender, int Index, bool &Continue) override;
    bool EditerCODE();
    void LeavePending();

protected:
    void closeEvent(QCloseEvent *Event) override;
};
