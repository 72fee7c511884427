-- Delivery notes and invoices: one delivery-note line taken over by an invoice.

SET TERM ^ ;

-- Appends to invoice FC one line of delivery note DOCUMENT (its line LINE) with the quantity QTE: in
-- packs of the note line when MX is 1 (the line keeps its multiplier), in base units otherwise. The
-- line keeps the note's price terms and points back to the note line, so the line triggers count what
-- was invoiced and refuse more than is still open.
CREATE OR ALTER PROCEDURE DELIVERY_LINE_TO_INVOICE (DOCUMENT INTEGER, LINE INTEGER, FC INTEGER,
  QTE DOUBLE PRECISION, MX SMALLINT = 1)
AS
DECLARE VARIABLE N INTEGER;
DECLARE VARIABLE NOTVA SMALLINT;
BEGIN
  IF (QTE IS NULL OR QTE <= 0) THEN EXIT;
  SELECT COALESCE(NOTVA, 0) FROM BL WHERE CODE = :DOCUMENT INTO :NOTVA;
  SELECT COALESCE(MAX(NAUTO), 0) + 1 FROM DETAILBL WHERE BL = :FC AND NAUTO <> 2147483647 INTO :N;
  -- MQX 0 sent to the line trigger keeps a multiplier of 1
  INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, LOT, QTE, MQX, PUHT, MPRIX, REMISE, TREMISE, TIC, UTIC,
      ORIGINE, TVA, SUBVENTION, DOCUMENT, LINE)
    SELECT :FC, :N, :N, D.PRODUIT, D.LOT, :QTE, IIF(:MX = 1, COALESCE(D.MQX, 1), 0), D.PUHT, D.MPRIX,
        D.REMISE, D.TREMISE, D.TIC, D.UTIC, D.ORIGINE, D.TVA * (1 - :NOTVA), P.SUBVENTION, :DOCUMENT, D.NAUTO
    FROM DETAILBL D LEFT JOIN PRODUITS P ON P.CODE = D.PRODUIT
    WHERE D.BL = :DOCUMENT AND D.NAUTO = :LINE AND D.PRODUIT NOT IN (0, 2147483647);
END^

-- Appends to delivery note BL one line of invoice DOCUMENT (its line LINE) with the quantity QTE (in
-- packs when MX is 1) served from lot LOT (0: none). A kit is delivered with recipe NOMENCLATURE when
-- one was chosen for the delivery, else with the invoice line's. The line points back to the invoice
-- line, whose delivered quantity the line triggers count, refusing more than is still to deliver.
CREATE OR ALTER PROCEDURE INVOICE_LINE_TO_DELIVERY (DOCUMENT INTEGER, LINE INTEGER, BL INTEGER,
  QTE DOUBLE PRECISION, MX SMALLINT = 1, LOT INTEGER = 0, NOMENCLATURE INTEGER = NULL)
AS
DECLARE VARIABLE N INTEGER;
DECLARE VARIABLE NOTVA SMALLINT;
BEGIN
  IF (QTE IS NULL OR QTE <= 0) THEN EXIT;
  SELECT COALESCE(NOTVA, 0) FROM BL WHERE CODE = :DOCUMENT INTO :NOTVA;
  SELECT COALESCE(MAX(NAUTO), 0) + 1 FROM DETAILBL WHERE BL = :BL AND NAUTO <> 2147483647 INTO :N;
  INSERT INTO DETAILBL (BL, NAUTO, ITEM, PRODUIT, LOT, NOMENCLATURE, QTE, MQX, PUHT, MPRIX, REMISE, TREMISE, TIC,
      UTIC, TVA, DOCUMENT, LINE)
    SELECT :BL, :N, :N, D.PRODUIT, NULLIF(:LOT, 0), COALESCE(:NOMENCLATURE, D.NOMENCLATURE), :QTE,
        IIF(:MX = 1, COALESCE(D.MQX, 1), 0), D.PUHT, D.MPRIX, D.REMISE, D.TREMISE, D.TIC, D.UTIC,
        D.TVA * (1 - :NOTVA), :DOCUMENT, D.NAUTO
    FROM DETAILBL D
    WHERE D.BL = :DOCUMENT AND D.NAUTO = :LINE AND D.PRODUIT NOT IN (0, 2147483647);
END^

SET TERM ; ^
