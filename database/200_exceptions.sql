-- Refusals of the triggers and procedures. Each refusal the program translates has an exception of its own,
-- named E_ followed by the code the program recognises; its message is the code alone. The program looks
-- for the code where the server names the exception, so no other object name (table, column, constraint,
-- index, trigger, procedure, function) may contain a code: trigger names end in _BI, _BU, _BD, _AI, _AU,
-- _AD, _BIU or _AIUD, never in a digit.
--
--   exception            code              raised when
--   E_E00100             E00100            a ticket goes to a table holding another ticket
--   E_E00101             E00101            the table of a validated ticket changes
--   E_DDO_               DDO_              import costs or a customs receipt without a customs office
--   E_ST_RESERVATION     ST_RESERVATION    reservations above the available stock
--   E_DEVIS_CLIENT       DEVIS_CLIENT      customer of a converted quote changes
--   E_BCC_CLIENT         BCC_CLIENT        customer of an order made from a quote changes
--   E_EXEBEC_CLIENT      EXEBEC_CLIENT     customer of a disbursement note tied to an invoice or credit note
--   E_EXBEC_BL           EXBEC_BL          deleting a disbursement note attached to a sales invoice
--   E_EXBEC_RL           EXBEC_RL          disbursement note / credit note conflict
--   E_EXBEC_BE           EXBEC_BE          (kept for the program's table; nothing raises it)
--   E_EXBEC_BEI          EXBEC_BEI         (kept for the program's table; nothing raises it)
--   E_C5                 C5                payment allocations above the payment amount
--   E_R2                 R2                discount above the price
--   E_R4                 R4                allocation of an unknown, missing or foreign document
--   E_L2                 L2                delivering an expired lot
--   E_S1                 S1                deleting or changing a line other documents took quantities from
--   E_C1                 C1                customer or third party of a paid document changes
--   E_C2                 C2                sale type of a paid delivery note changes
--   E_C3                 C3                (kept for the program's table; nothing raises it)
--   E_I1                 I1                inventory validation without the third team's count
--   E_K1                 K1                kit or recipe without components
--   E_X1                 X1                quantity above the origin document's open quantity
--   E_X2                 X2                customer or type of a returned or invoiced delivery note changes
--   E_X3                 X3                negative stock
--   E_X4                 X4                delivered or received above the ordered quantity
--   E_X5                 X5                second packaging return for one delivery note
--   E_X6                 X6                returning a line already invoiced
--   E_F1                 F1                deleting or shrinking a line invoiced or delivered
--   E_F2                 F2                deleting a document that has returns or credit notes or derives from others
--   E_F3                 F3                customer or type of a credited or delivered invoice changes
--   E_D3                 D3                amounts at other rates above the import file's amount
--   E_D4                 D4                delegate of a delivery note with lines changes
--   E_D5                 D5                negative stock at a depot, delegate or other place
--   E_E2                 E2                customer of a delivery note with a packaging issue changes
--   E_M2, E_M3, E_M4     M2, M3, M4        (kept for the program's table; nothing raises them)
--   E_X7                 X7                type or customer of a return with links changes
--   E_X8                 X8                type or customer of a credit note with links changes
--   E_X9                 X9                maximum customer debt reached
--   E_C7                 C7                supplier or type of a purchase document with links changes
--   E_FM1                FM1               supplier of a mission tied to a purchase invoice changes
--   E_PRODUIT_UTILISE    PRODUIT_          deleting a product still in use (the program shows the whole text)
--   E_REFUS              (none)            refusals the program answers with its own text (used lots,
--                                          third parties in use, system rows)
-- U_LOTS is carried by the unique index of that name; PK_BC_DEVIS is carried by nothing.

CREATE EXCEPTION E_E00100 'E00100';
CREATE EXCEPTION E_E00101 'E00101';
CREATE EXCEPTION E_DDO_ 'DDO_';
CREATE EXCEPTION E_ST_RESERVATION 'ST_RESERVATION';
CREATE EXCEPTION E_DEVIS_CLIENT 'DEVIS_CLIENT';
CREATE EXCEPTION E_BCC_CLIENT 'BCC_CLIENT';
CREATE EXCEPTION E_EXEBEC_CLIENT 'EXEBEC_CLIENT';
CREATE EXCEPTION E_EXBEC_BL 'EXBEC_BL';
CREATE EXCEPTION E_EXBEC_RL 'EXBEC_RL';
CREATE EXCEPTION E_EXBEC_BE 'EXBEC_BE';
CREATE EXCEPTION E_EXBEC_BEI 'EXBEC_BEI';
CREATE EXCEPTION E_C5 'C5';
CREATE EXCEPTION E_R2 'R2';
CREATE EXCEPTION E_R4 'R4';
CREATE EXCEPTION E_L2 'L2';
CREATE EXCEPTION E_S1 'S1';
CREATE EXCEPTION E_C1 'C1';
CREATE EXCEPTION E_C2 'C2';
CREATE EXCEPTION E_C3 'C3';
CREATE EXCEPTION E_I1 'I1';
CREATE EXCEPTION E_K1 'K1';
CREATE EXCEPTION E_X1 'X1';
CREATE EXCEPTION E_X2 'X2';
CREATE EXCEPTION E_X3 'X3';
CREATE EXCEPTION E_X4 'X4';
CREATE EXCEPTION E_X5 'X5';
CREATE EXCEPTION E_X6 'X6';
CREATE EXCEPTION E_F1 'F1';
CREATE EXCEPTION E_F2 'F2';
CREATE EXCEPTION E_F3 'F3';
CREATE EXCEPTION E_D3 'D3';
CREATE EXCEPTION E_D4 'D4';
CREATE EXCEPTION E_D5 'D5';
CREATE EXCEPTION E_E2 'E2';
CREATE EXCEPTION E_M2 'M2';
CREATE EXCEPTION E_M3 'M3';
CREATE EXCEPTION E_X8 'X8';
CREATE EXCEPTION E_X7 'X7';
CREATE EXCEPTION E_X9 'X9';
CREATE EXCEPTION E_M4 'M4';
CREATE EXCEPTION E_C7 'C7';
CREATE EXCEPTION E_FM1 'FM1';
CREATE EXCEPTION E_PRODUIT_UTILISE 'PRODUIT_UTILISE: ce produit figure dans des documents ou des mouvements de stock.';
CREATE EXCEPTION E_REFUS 'REFUS';
