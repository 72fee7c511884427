#pragma once

#include "core/dialogs/TRefTableF.h"

// "Autres taxes": the other taxes (TIC), the "none" row left out.
class TTaxesF : public TRefTableF
{
    Q_OBJECT
public:
    explicit TTaxesF(QWidget *parent = nullptr);
};
