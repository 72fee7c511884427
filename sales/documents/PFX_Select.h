#pragma once

#include <QDialog>

#include <functional>

class QComboBox;

// The numbering prefix of a new quote (1), customer order (2) or delivery note (3): 0 when
// prefixes are not used or the user has none for the kind, the only one without asking,
// else the one chosen in TSelectPFXF. Leaving the choice, or confirming an empty one,
// raises "Aucun préfixe n'est sélectionné.".
int ChooseDocumentPrefix(int DocumentKind);

class TSelectPFXF : public QDialog
{
    Q_OBJECT
public:
    explicit TSelectPFXF(QWidget *parent = nullptr);
    // The user's prefixes for a kind, by label: (CX, LIBELLE).
    void Load(int DocumentKind);
    int Count() const;
    // The chosen prefix; -1 when the choice is empty.
    int Chosen() const;

    QComboBox *ePFX = nullptr;
};
