-- Administration: the folder repair copies a folder's rows into a new database with the
-- triggers inactive, so that no movement is counted twice; the stock kept per product, lot
-- and day is then worked out again from the movements copied.

SET TERM ^ ;

CREATE OR ALTER PROCEDURE STOCK_RECALC_ALL
AS
DECLARE VARIABLE P INTEGER;
DECLARE VARIABLE L INTEGER;
DECLARE VARIABLE D DATE;
BEGIN
  FOR SELECT PRODUIT, LOT, MIN(OPDATE) FROM INPUTOUTPUT GROUP BY PRODUIT, LOT INTO :P, :L, :D DO
    EXECUTE PROCEDURE STOCK_RECALC(:P, :L, :D);
END^

SET TERM ; ^
