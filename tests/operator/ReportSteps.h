#pragma once

// Rows the report tests print from, put in the demo folder before sign-in.

#include "tests/support/Operator.h"

namespace ReportSteps
{

// A till ticket of today, ticket 900001: two coffees and a Coca-Cola.
inline bool TodaysTillTicket()
{
    return Operator::Exec(QStringLiteral(
               "INSERT INTO BL (CODE, NUMERO, COMPLEMENT, EXERCICE, DETAIL, COMMERCIAL, CLIENT, OPDATE, MP, PRIX) "
               "VALUES (900001, 1, 3, EXTRACT(YEAR FROM CURRENT_DATE), 1, 1, 2147483647, CURRENT_DATE, 1, 1)")) &&
           Operator::Exec(QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, PUHT, MPRIX, TVA) "
                                         "VALUES (900001, 1, 1, 1, 2, 1, 1.7273, 1, 10)")) &&
           Operator::Exec(QStringLiteral("INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, QTE, MQX, PUHT, MPRIX, TVA) "
                                         "VALUES (900001, 2, 2, 4, 1, 1, 3.4545, 1, 10)"));
}

} // namespace ReportSteps
