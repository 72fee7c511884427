-- The stock engine shared by every document's triggers. A movement is (product, lot, place, day, signed
-- base quantity, unit cost of an entry). INPUTOUTPUT keeps per product, lot and day the quantities in and
-- out, the value of the costed entries, and the stock and weighted average cost at the end of the day; a
-- movement re-values its day and every later day of the same product and lot. Within a day the entries
-- count before the exits. A movement without a cost (exits, and returns at the current average cost) only
-- changes the quantities out (a return lowers them), so it never changes the average cost.

SET TERM ^ ;

-- Holds the product's row until the transaction ends, before a row of its own is inserted (its day's
-- movements, its lot, its stock at a place). Two workstations making such a first movement at once would
-- each find no row and both insert it, and the second would be refused on the key. Held first, they
-- go one after the other: the second waits for the first and, once that one has committed, meets the
-- engine's update conflict, which the program retries in a new transaction that sees the row. An update
-- retried in the same transaction could not see it.
CREATE OR ALTER PROCEDURE LOCK_PRODUCT (P INTEGER)
AS
DECLARE VARIABLE K INTEGER;
BEGIN
  SELECT CODE FROM PRODUITS WHERE CODE = :P WITH LOCK INTO :K;
END^

-- The average cost at the end of a day that starts with stock S at cost CM and takes in E units worth V:
-- the entries are averaged in while the stock stays positive, else they set the cost.
CREATE OR ALTER FUNCTION STOCK_DAY_COST (S DOUBLE PRECISION, CM DOUBLE PRECISION, E DOUBLE PRECISION,
  V DOUBLE PRECISION)
RETURNS DOUBLE PRECISION
AS
BEGIN
  IF (E <> 0) THEN
  BEGIN
    IF (S > 0 AND S + E > 0) THEN RETURN (S * CM + V) / (S + E);
    IF (E > 0) THEN RETURN V / E;
  END
  RETURN CM;
END^

-- Stock and average cost of (P, L) from day D on, then the lot's and the product's stock and cost.
CREATE OR ALTER PROCEDURE STOCK_RECALC (P INTEGER, L INTEGER, D DATE)
AS
DECLARE VARIABLE S DOUBLE PRECISION = 0;
DECLARE VARIABLE CM DOUBLE PRECISION = 0;
DECLARE VARIABLE E DOUBLE PRECISION;
DECLARE VARIABLE O DOUBLE PRECISION;
DECLARE VARIABLE V DOUBLE PRECISION;
DECLARE VARIABLE LOT_STOCK DOUBLE PRECISION;
DECLARE VARIABLE LOT_CMUP DOUBLE PRECISION;
DECLARE VARIABLE TOTAL DOUBLE PRECISION;
DECLARE VARIABLE VAL DOUBLE PRECISION;
DECLARE VARIABLE POS DOUBLE PRECISION;
DECLARE VARIABLE LAST_CMUP DOUBLE PRECISION;
DECLARE VARIABLE COMMISSION DOUBLE PRECISION;
DECLARE VARIABLE C CURSOR FOR (SELECT ENTREES, SORTIES, VALENTREES FROM INPUTOUTPUT
  WHERE PRODUIT = :P AND LOT = :L AND OPDATE >= :D ORDER BY OPDATE);
BEGIN
  SELECT FIRST 1 STOCK, CMUP FROM INPUTOUTPUT WHERE PRODUIT = :P AND LOT = :L AND OPDATE < :D
    ORDER BY OPDATE DESC INTO :S, :CM;
  OPEN C;
  WHILE (1 = 1) DO
  BEGIN
    FETCH C INTO :E, :O, :V;
    IF (ROW_COUNT = 0) THEN LEAVE;
    CM = STOCK_DAY_COST(:S, :CM, :E, :V);
    S = S + E - O;
    UPDATE INPUTOUTPUT SET STOCK = :S, CMUP = :CM WHERE CURRENT OF C;
  END
  CLOSE C;

  LOT_STOCK = 0; LOT_CMUP = NULL;
  SELECT FIRST 1 STOCK, CMUP FROM INPUTOUTPUT WHERE PRODUIT = :P AND LOT = :L ORDER BY OPDATE DESC
    INTO :LOT_STOCK, :LOT_CMUP;
  UPDATE LOTS SET STOCK = :LOT_STOCK, CMUP = :LOT_CMUP WHERE PRODUIT = :P AND LOT = :L;
  IF (ROW_COUNT = 0) THEN
  BEGIN
    EXECUTE PROCEDURE LOCK_PRODUCT(:P);
    INSERT INTO LOTS (PRODUIT, LOT, NATURE, STOCK, CMUP) VALUES (:P, :L, 0, :LOT_STOCK, :LOT_CMUP);
  END

  -- Product: total stock; average over the lots in stock, else the cost of the latest entry.
  SELECT SUM(STOCK), SUM(IIF(STOCK > 0, STOCK * COALESCE(CMUP, 0), 0)), SUM(IIF(STOCK > 0, STOCK, 0)),
      SUM(IIF(NATURE = 2, STOCK, 0))
    FROM LOTS WHERE PRODUIT = :P INTO :TOTAL, :VAL, :POS, :COMMISSION;
  IF (POS > 0) THEN
    LAST_CMUP = VAL / POS;
  ELSE
    SELECT FIRST 1 CMUP FROM INPUTOUTPUT WHERE PRODUIT = :P AND ENTREES > 0 ORDER BY OPDATE DESC
      INTO :LAST_CMUP;
  UPDATE PRODUITS SET STOCK = COALESCE(:TOTAL, 0), CMUP = :LAST_CMUP, SC = COALESCE(:COMMISSION, 0)
    WHERE CODE = :P;
END^

-- Share of a lot and of a product held outside the main store (depots, delegates, other places).
CREATE OR ALTER PROCEDURE PLACE_TOTALS (P INTEGER, L INTEGER)
AS
BEGIN
  UPDATE LOTS SET EXTERIEUR = COALESCE((SELECT SUM(S.STOCK) FROM STOCKDOT S
      WHERE S.PRODUIT = :P AND S.LOT = :L AND S.TIERS <> 2147483647), 0)
    WHERE PRODUIT = :P AND LOT = :L;
  UPDATE PRODUITS SET QTE_EXT = COALESCE((SELECT SUM(S.STOCK) FROM STOCKDOT S
      WHERE S.PRODUIT = :P AND S.TIERS <> 2147483647), 0)
    WHERE CODE = :P;
END^

-- Stock held at a place other than the main store: the place's row, the lot's and the product's share held
-- outside. A negative place stock is refused with D5 when the company locks it.
CREATE OR ALTER PROCEDURE PLACE_MOVE (P INTEGER, L INTEGER, X INTEGER, Q DOUBLE PRECISION)
AS
DECLARE VARIABLE LOCKED SMALLINT;
DECLARE VARIABLE HELD DOUBLE PRECISION;
BEGIN
  IF (X IS NULL OR X = 0 OR Q IS NULL OR Q = 0) THEN EXIT;
  UPDATE STOCKDOT SET MOVEMENT = COALESCE(MOVEMENT, 0) + :Q WHERE PRODUIT = :P AND LOT = :L AND TIERS = :X;
  IF (ROW_COUNT = 0) THEN
  BEGIN
    EXECUTE PROCEDURE LOCK_PRODUCT(:P);
    INSERT INTO STOCKDOT (PRODUIT, LOT, TIERS, NL, QTEINIT, MOVEMENT, CONSTAT) VALUES (:P, :L, :X, :P, 0, :Q, 0);
  END
  EXECUTE PROCEDURE PLACE_TOTALS(:P, :L);
  IF (Q < 0) THEN
  BEGIN
    SELECT NEGATIFS_EXT FROM COMPANY_OPTIONS INTO :LOCKED;
    SELECT STOCK FROM STOCKDOT WHERE PRODUIT = :P AND LOT = :L AND TIERS = :X INTO :HELD;
    IF (LOCKED = 1 AND HELD < -0.0000001) THEN EXCEPTION E_D5;
  END
END^


-- Products whose stock moves: stocked products, packaging items and the natures 3 and 5; kits move their
-- components, services and charges never move.
CREATE OR ALTER FUNCTION STOCKED (P INTEGER)
RETURNS SMALLINT
AS
DECLARE VARIABLE NAT SMALLINT;
BEGIN
  IF (P IS NULL OR P = 0 OR P = 2147483647) THEN RETURN 0;
  SELECT NATURE FROM PRODUITS WHERE CODE = :P INTO :NAT;
  RETURN IIF(NAT IN (1, 2, 3, 5), 1, 0);
END^

-- A place that holds no stock of its own (TFX 1) counts as the main store; 0 or null is the main store.
CREATE OR ALTER FUNCTION STOCK_PLACE (X INTEGER)
RETURNS INTEGER
AS
BEGIN
  IF (X IS NULL OR X = 0) THEN RETURN NULL;
  IF (EXISTS (SELECT 1 FROM CLIENTS WHERE CODE = :X AND TFX = 1)) THEN RETURN NULL;
  RETURN X;
END^

-- One movement: Q > 0 into stock, Q < 0 out of it; C is the unit cost of a costed entry, null otherwise.
-- VENTE = 1 for sales exits (expired lots are refused there).
CREATE OR ALTER PROCEDURE STOCK_MOVE (P INTEGER, L INTEGER, X INTEGER, D DATE, Q DOUBLE PRECISION,
  C DOUBLE PRECISION = NULL, VENTE SMALLINT = 0)
AS
DECLARE VARIABLE NEGATIFS SMALLINT;
DECLARE VARIABLE PEREMPTION SMALLINT;
DECLARE VARIABLE S DOUBLE PRECISION;
DECLARE VARIABLE EXPDATE DATE;
BEGIN
  IF (Q IS NULL OR Q = 0 OR STOCKED(:P) = 0) THEN EXIT;
  L = COALESCE(L, 0);
  D = COALESCE(D, CURRENT_DATE);
  X = STOCK_PLACE(:X);
  IF (C IS NULL) THEN
    UPDATE INPUTOUTPUT SET SORTIES = SORTIES - :Q WHERE PRODUIT = :P AND LOT = :L AND OPDATE = :D;
  ELSE
    UPDATE INPUTOUTPUT SET ENTREES = ENTREES + :Q, VALENTREES = VALENTREES + :Q * :C
      WHERE PRODUIT = :P AND LOT = :L AND OPDATE = :D;
  IF (ROW_COUNT = 0) THEN
  BEGIN
    EXECUTE PROCEDURE LOCK_PRODUCT(:P);
    INSERT INTO INPUTOUTPUT (PRODUIT, LOT, OPDATE, ENTREES, SORTIES, VALENTREES)
      VALUES (:P, :L, :D, IIF(:C IS NULL, 0, :Q), IIF(:C IS NULL, -:Q, 0), IIF(:C IS NULL, 0, :Q * :C));
  END
  -- a day whose documents were all undone has not moved
  DELETE FROM INPUTOUTPUT WHERE PRODUIT = :P AND LOT = :L AND OPDATE = :D
    AND ABS(ENTREES) < 0.000000001 AND ABS(SORTIES) < 0.000000001 AND ABS(VALENTREES) < 0.000001;
  EXECUTE PROCEDURE STOCK_RECALC(:P, :L, :D);
  EXECUTE PROCEDURE PLACE_MOVE(:P, :L, :X, :Q);
  IF (Q < 0) THEN
  BEGIN
    SELECT NEGATIFS, PEREMPTION FROM COMPANY_OPTIONS INTO :NEGATIFS, :PEREMPTION;
    IF (NEGATIFS = 1) THEN
    BEGIN
      SELECT STOCK FROM PRODUITS WHERE CODE = :P INTO :S;
      IF (S < -0.0000001) THEN EXCEPTION E_X3;
      IF (L <> 0) THEN
      BEGIN
        SELECT STOCK FROM LOTS WHERE PRODUIT = :P AND LOT = :L INTO :S;
        IF (S < -0.0000001) THEN EXCEPTION E_X3;
      END
    END
    IF (PEREMPTION = 1 AND VENTE = 1 AND L <> 0) THEN
    BEGIN
      SELECT CAST(EXPDATE AS DATE) FROM LOTS WHERE PRODUIT = :P AND LOT = :L INTO :EXPDATE;
      IF (EXPDATE < D) THEN EXCEPTION E_L2;
    END
  END
END^

-- Goods moving between places: only the places' stock and the share held outside change.
CREATE OR ALTER PROCEDURE STOCK_TRANSFER (P INTEGER, L INTEGER, FROM_PLACE INTEGER, TO_PLACE INTEGER,
  Q DOUBLE PRECISION)
AS
BEGIN
  IF (Q IS NULL OR Q = 0 OR STOCKED(:P) = 0) THEN EXIT;
  L = COALESCE(L, 0);
  FROM_PLACE = STOCK_PLACE(:FROM_PLACE);
  TO_PLACE = STOCK_PLACE(:TO_PLACE);
  IF (FROM_PLACE IS NOT DISTINCT FROM TO_PLACE) THEN EXIT;
  EXECUTE PROCEDURE PLACE_MOVE(:P, :L, :TO_PLACE, :Q);
  EXECUTE PROCEDURE PLACE_MOVE(:P, :L, :FROM_PLACE, -:Q);
END^

-- Unit cost a receipt line (goods receipt, CMP 0) brings into stock: its net price per stock unit plus
-- the other charges and the charges shared onto it.
CREATE OR ALTER FUNCTION RECEIPT_COST (PUHT DOUBLE PRECISION, MPRIX DOUBLE PRECISION, REMISE DOUBLE PRECISION,
  TREMISE SMALLINT, AUTRES DOUBLE PRECISION, CHARGES DOUBLE PRECISION)
RETURNS DOUBLE PRECISION
AS
BEGIN
  RETURN IIF(TREMISE = 1, COALESCE(PUHT, 0) - COALESCE(REMISE, 0),
      COALESCE(PUHT, 0) * (1 - COALESCE(REMISE, 0) / 100)) * COALESCE(MPRIX, 1)
    + COALESCE(AUTRES, 0) + COALESCE(CHARGES, 0);
END^

-- Last purchase price of a product: the entry cost of its latest goods-receipt or import line still
-- there (by document day, then entry time), none when no such line remains. Worked out again from the
-- lines whenever one comes, goes, or changes its cost or its day, so that deleting the latest receipt
-- gives back the one before.
CREATE OR ALTER PROCEDURE PRIX_REF_RECALC (P INTEGER)
AS
DECLARE VARIABLE C DOUBLE PRECISION;
BEGIN
  IF (P IS NULL OR P = 0 OR P = 2147483647) THEN EXIT;
  C = NULL;
  SELECT FIRST 1 X.COST FROM (
      SELECT CAST(E.OPDATE AS DATE) AS DAY_, E.DT, 0 AS KIND, D.NAUTO AS LINE,
          RECEIPT_COST(D.PUHT, D.MPRIX, D.REMISE, D.TREMISE, D.AUTRES, D.CHARGES) AS COST
        FROM DETAILSBR D JOIN BE E ON E.CODE = D.NBON
        WHERE D.PRODUIT = :P AND E.CMP = 0 AND D.NAUTO <> 2147483647
          AND COALESCE(D.QTE, 0) * COALESCE(D.MQX, 1) <> 0
      UNION ALL
      SELECT CAST(I.OPDATE AS DATE), I.DT, 1, D.NL, COALESCE(D.PUHT, 0) + COALESCE(D.ONDA, 0)
        FROM DETAILSBEI D JOIN BEI I ON I.CODE = D.BEI
        WHERE D.PRODUIT = :P AND COALESCE(D.QTE, 0) <> 0) X
    ORDER BY X.DAY_ DESC NULLS LAST, X.DT DESC NULLS LAST, X.KIND DESC, X.LINE DESC
    INTO :C;
  UPDATE PRODUITS SET PRIX_REF = :C WHERE CODE = :P AND PRIX_REF IS DISTINCT FROM :C;
END^

SET TERM ; ^
