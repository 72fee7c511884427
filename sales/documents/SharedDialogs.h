#pragma once

#include <QDate>

#include "core/services/LotChoice.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QTableWidget;
class QTextEdit;

// The small dialogs the documents of every subsystem use through core's services: the lot
// of a product with its stock (TLotsF), the rate of a price change (TFTaux) and a third
// party's information (TInfosTiersF).

// "Sélection d'un lot".
class TLotsF : public QDialog
{
    Q_OBJECT
public:
    explicit TLotsF(QWidget *parent = nullptr);
    int iProduit = 0;
    int iTiers = 0;
    int iVente = 0;
    double MX = 1.0;
    // What the lot is chosen for (a kit's component), named in the caption and above the lots.
    QString Subject;
    int eLot = 0;
    double QteLot = 0;
    bool AllLot = false;

    struct Lot {
        int Code = 0;
        QString Numero;
        double Stock = 0;
        QString Extension;
        QDate Manufactured, Expires;
    };
    // The lots offered for the fields above, by number (values bound).
    QList<Lot> Lots() const;
    void FormShow();
    // "&Valider" (All false) and "&Tout le lot" (All true) on the current lot.
    void Choose(bool All);

    QTableWidget *GrilleLots = nullptr;
    // The lot searched by its number: typing goes to the first lot whose number begins so.
    class QLineEdit *eNUMERO = nullptr;
    QPushButton *Valider = nullptr;
    class QLabel *Sujet = nullptr;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void search(const QString &Text);
    QList<Lot> m_lots;
};

// "Augmenter / réduire": long-lived; each showing selects "Réduire" again.
class TFTaux : public QDialog
{
    Q_OBJECT
public:
    explicit TFTaux(QWidget *parent = nullptr);
    QComboBox *CB = nullptr;
    QDoubleSpinBox *LeTaux = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
};

// "Informations sur le tiers".
class TInfosTiersF : public QDialog
{
    Q_OBJECT
public:
    explicit TInfosTiersF(int Code, QWidget *parent = nullptr);
    QTextEdit *Infos = nullptr;
};

// The button row of the small document dialogs: Accept (default) then "&Annuler", right
// aligned; Accept closes with OK unless the caller connects it otherwise.
class QHBoxLayout;
QHBoxLayout *DialogButtons(QDialog *Dialog, const QString &Accept, QPushButton **AcceptButton = nullptr,
                           bool AcceptCloses = true);

// Registers the three services with core.
void registerSharedDocumentDialogs();
