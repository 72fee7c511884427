-- Administration: the folder repair copies a folder's rows into a new database with the
-- triggers inactive, so that no movement is counted twice; the stock kept per product, lot
-- and day is then worked out again from the movements copied, and the goods reserved and the
-- last purchase prices from the order, receipt and import lines copied (a folder made before
-- they were kept from those lines gets them right at its upgrade).

SET TERM ^ ;

CREATE OR ALTER PROCEDURE STOCK_RECALC_ALL
AS
DECLARE VARIABLE P INTEGER;
DECLARE VARIABLE L INTEGER;
DECLARE VARIABLE D DATE;
BEGIN
  FOR SELECT PRODUIT, LOT, MIN(OPDATE) FROM INPUTOUTPUT GROUP BY PRODUIT, LOT INTO :P, :L, :D DO
    EXECUTE PROCEDURE STOCK_RECALC(:P, :L, :D);
  FOR SELECT CODE FROM PRODUITS WHERE COALESCE(RESERVATION, 0) <> 0
      UNION SELECT PRODUIT FROM DETAILSBCC WHERE PRODUIT NOT IN (0, 2147483647)
      INTO :P DO
    EXECUTE PROCEDURE RESERVATION_RECALC(:P, 0);
  -- a price carried over without any purchase line behind it is kept
  FOR SELECT PRODUIT FROM DETAILSBR WHERE PRODUIT NOT IN (0, 2147483647)
      UNION SELECT PRODUIT FROM DETAILSBEI WHERE PRODUIT NOT IN (0, 2147483647)
      INTO :P DO
    EXECUTE PROCEDURE PRIX_REF_RECALC(:P);
END^

SET TERM ; ^
