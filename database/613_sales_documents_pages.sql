-- Delivery notes and invoices: the recipe a kit is delivered with.

SET TERM ^ ;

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
