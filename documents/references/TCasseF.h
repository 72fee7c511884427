#pragma once

#include "core/dialogs/TRefTableF.h"

// "Autres types de sortie": the kinds of write-off (TCASSE), placeholder row left out.
class TCasseF : public TRefTableF
{
    Q_OBJECT
public:
    explicit TCasseF(QWidget *parent = nullptr);
};
