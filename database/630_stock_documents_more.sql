-- Stock documents: reintegrations counted against their issue lines, internal transfer
-- lines valued on insert, one packaging return per delivery note, inventory validation.

-- What a validated count changed in the stock, so that cancelling the validation gives
-- back exactly that: the difference moved and the cost it entered at.
CREATE TABLE ECARTS_INVENTAIRE (
  PRODUIT INTEGER NOT NULL,
  LOT INTEGER NOT NULL,
  OPDATE TIMESTAMP NOT NULL,
  ECART DOUBLE PRECISION DEFAULT 0 NOT NULL,
  COUT DOUBLE PRECISION,
  CONSTRAINT PK_ECARTS_INVENTAIRE PRIMARY KEY (PRODUIT, LOT, OPDATE)
);

-- The stock moves of an inventory's validation or cancellation, gathered to be written a table at a
-- time (STOCK_MOVES_APPLY): per (product, lot), the counted stock kept and the book stock, the
-- move and its cost, and the day's movements row and the day before as they stood.
-- A date is validated in parts of its products, all in one transaction: each part reads and drops
-- only the rows of its own codes, through the key. The rows a part dropped stay in the table until the
-- transaction ends, so that a part reading the whole table would walk all the earlier parts' rows
-- again (the cost of a part growing with each part before it).
CREATE GLOBAL TEMPORARY TABLE STOCK_MOVES_DAY (
  PRODUIT INTEGER NOT NULL,
  LOT INTEGER NOT NULL,
  KEPT DOUBLE PRECISION,
  BOOK DOUBLE PRECISION,
  CM DOUBLE PRECISION,
  STOCKED SMALLINT,
  Q DOUBLE PRECISION,
  C DOUBLE PRECISION,
  HAS_DAY SMALLINT,
  DAY_E DOUBLE PRECISION,
  DAY_O DOUBLE PRECISION,
  DAY_V DOUBLE PRECISION,
  HAS_PREV SMALLINT,
  PREV_S DOUBLE PRECISION,
  PREV_CM DOUBLE PRECISION,
  CONSTRAINT PK_STOCK_MOVES_DAY PRIMARY KEY (PRODUIT, LOT)
) ON COMMIT DELETE ROWS;

-- What the gathered moves make of their day's row, worked out as STOCK_MOVE and STOCK_RECALC do: the
-- day's quantities and value (a day whose movements cancel out has not moved: GONE), the stock and
-- cost at its end (entries before exits, the cost averaged in), what the later days start from, and
-- what the lot holds at the end of that day (the day's, else the day before's).
CREATE VIEW STOCK_MOVES_DAY_NEW (PRODUIT, LOT, Q, HAS_DAY, NEW_E, NEW_O, NEW_V, GONE, NEW_S, NEW_CM, START_S,
  START_CM, END_S, END_CM) AS
SELECT B.PRODUIT, B.LOT, B.Q, B.HAS_DAY, B.NEW_E, B.NEW_O, B.NEW_V, B.GONE, B.NEW_S, B.NEW_CM,
  IIF(B.GONE = 0, B.NEW_S, B.PREV_S), IIF(B.GONE = 0, B.NEW_CM, B.PREV_CM),
  IIF(B.GONE = 0, B.NEW_S, B.PREV_S),
  IIF(B.GONE = 0, B.NEW_CM, IIF(B.HAS_PREV = 1, B.PREV_CM, NULL))
FROM (
  SELECT A.*,
    IIF(ABS(A.NEW_E) < 0.000000001 AND ABS(A.NEW_O) < 0.000000001 AND ABS(A.NEW_V) < 0.000001, 1, 0) AS GONE,
    A.PREV_S + A.NEW_E - A.NEW_O AS NEW_S,
    -- STOCK_DAY_COST written out: a function called here would run again for each reference to it
    IIF(A.NEW_E <> 0,
        IIF(A.PREV_S > 0 AND A.PREV_S + A.NEW_E > 0, (A.PREV_S * A.PREV_CM + A.NEW_V) / (A.PREV_S + A.NEW_E),
            IIF(A.NEW_E > 0, A.NEW_V / A.NEW_E, A.PREV_CM)),
        A.PREV_CM) AS NEW_CM
  FROM (
    SELECT M.PRODUIT, M.LOT, M.Q, M.HAS_DAY, M.HAS_PREV,
      IIF(M.C IS NULL, COALESCE(M.DAY_E, 0), COALESCE(M.DAY_E, 0) + M.Q) AS NEW_E,
      IIF(M.C IS NULL, COALESCE(M.DAY_O, 0) - M.Q, COALESCE(M.DAY_O, 0)) AS NEW_O,
      IIF(M.C IS NULL, COALESCE(M.DAY_V, 0), COALESCE(M.DAY_V, 0) + M.Q * M.C) AS NEW_V,
      IIF(M.HAS_PREV = 1, M.PREV_S, 0) AS PREV_S,
      IIF(M.HAS_PREV = 1, M.PREV_CM, 0) AS PREV_CM
    FROM STOCK_MOVES_DAY M) A) B;

-- The entries a validation moves once the others are: into a lot with no cost of its own, at the
-- product's cost (their day's stock is read again then: the other lots' moves leave it as it was).
CREATE GLOBAL TEMPORARY TABLE STOCK_MOVES_LATER (PRODUIT INTEGER NOT NULL, LOT INTEGER NOT NULL,
  KEPT DOUBLE PRECISION, BOOK DOUBLE PRECISION, STOCKED SMALLINT,
  CONSTRAINT PK_STOCK_MOVES_LATER PRIMARY KEY (PRODUIT, LOT)) ON COMMIT DELETE ROWS;

-- The latest day with a movement up to the count date, per product and lot, for each
-- report-criteria row: the inventory window's script writes the count date into its own
-- EVENTS row (DATEFIN) and reads this view by that row's CODE. The view is defined once
-- here, so workstations never redefine it under each other.
CREATE VIEW MAXDATE (EC, PRODUIT, LOT, OPDATE) AS
  SELECT E.CODE, I.PRODUIT, I.LOT, MAX(I.OPDATE)
  FROM EVENTS E
  JOIN INPUTOUTPUT I ON I.OPDATE <= CAST(E.DATEFIN AS DATE)
  WHERE E.DATEFIN IS NOT NULL
  GROUP BY E.CODE, I.PRODUIT, I.LOT;

SET TERM ^ ;

-- A reintegration line taken from an issue line counts against that line's open quantity
-- (DETAILSBS.MOVEMENT, in units): never above it (X1), and the issue line can no longer
-- go or change product once something came back from it (S1). A line without a typed
-- cost comes back at the cost the goods left with: the average of the issue's day.
CREATE OR ALTER TRIGGER REINTEGRATIONS_AIUD FOR REINTEGRATIONS
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0
AS
DECLARE VARIABLE H_OPDATE TIMESTAMP;
DECLARE VARIABLE OPEN_QX DOUBLE PRECISION;
DECLARE VARIABLE COST DOUBLE PRECISION;
BEGIN
  IF (UPDATING AND NOT (NEW.PRODUIT IS DISTINCT FROM OLD.PRODUIT OR NEW.LOT IS DISTINCT FROM OLD.LOT OR NEW.QTE IS DISTINCT FROM OLD.QTE OR NEW.MQX IS DISTINCT FROM OLD.MQX OR NEW.PMP IS DISTINCT FROM OLD.PMP OR NEW.DX IS DISTINCT FROM OLD.DX OR NEW.REINTEGRATION IS DISTINCT FROM OLD.REINTEGRATION OR NEW.BL IS DISTINCT FROM OLD.BL OR NEW.NL IS DISTINCT FROM OLD.NL)) THEN EXIT;
  IF (NOT INSERTING) THEN
  BEGIN
    IF (OLD.REINTEGRATION <> 2147483647) THEN
    BEGIN
      SELECT OPDATE FROM REINTEGRATION WHERE CODE = OLD.REINTEGRATION INTO :H_OPDATE;
      COST = OLD.PMP;
      IF (COALESCE(COST, 0) <= 0 AND COALESCE(OLD.BL, 0) <> 0) THEN
        SELECT A.CMUP FROM INPUTOUTPUT A, BS B
          WHERE A.PRODUIT = OLD.PRODUIT AND A.LOT = COALESCE(OLD.LOT, 0) AND B.CODE = OLD.BL
            AND A.OPDATE = CAST(B.OPDATE AS DATE)
          INTO :COST;
      EXECUTE PROCEDURE REINTEGRATIONS_STOCK(-1, OLD.PRODUIT, OLD.LOT, OLD.QTE, OLD.MQX, :COST, OLD.DX, :H_OPDATE);
      IF (COALESCE(OLD.BL, 0) <> 0 AND COALESCE(OLD.NL, 0) <> 0) THEN
        UPDATE DETAILSBS SET MOVEMENT = COALESCE(MOVEMENT, 0) - COALESCE(OLD.QTE, 0) * COALESCE(OLD.MQX, 1)
          WHERE BS = OLD.BL AND LINE = OLD.NL;
    END
  END
  IF (NOT DELETING) THEN
  BEGIN
    IF (NEW.REINTEGRATION <> 2147483647) THEN
    BEGIN
      IF (COALESCE(NEW.BL, 0) <> 0 AND COALESCE(NEW.NL, 0) <> 0) THEN
      BEGIN
        OPEN_QX = NULL;
        SELECT COALESCE(QTE, 0) * COALESCE(MX, 1) - COALESCE(MOVEMENT, 0) FROM DETAILSBS
          WHERE BS = NEW.BL AND LINE = NEW.NL INTO :OPEN_QX;
        IF (OPEN_QX IS NULL OR COALESCE(NEW.QTE, 0) * COALESCE(NEW.MQX, 1) > OPEN_QX + 0.0000001) THEN
          EXCEPTION E_X1;
        UPDATE DETAILSBS SET MOVEMENT = COALESCE(MOVEMENT, 0) + COALESCE(NEW.QTE, 0) * COALESCE(NEW.MQX, 1)
          WHERE BS = NEW.BL AND LINE = NEW.NL;
      END
      SELECT OPDATE FROM REINTEGRATION WHERE CODE = NEW.REINTEGRATION INTO :H_OPDATE;
      COST = NEW.PMP;
      IF (COALESCE(COST, 0) <= 0 AND COALESCE(NEW.BL, 0) <> 0) THEN
        SELECT A.CMUP FROM INPUTOUTPUT A, BS B
          WHERE A.PRODUIT = NEW.PRODUIT AND A.LOT = COALESCE(NEW.LOT, 0) AND B.CODE = NEW.BL
            AND A.OPDATE = CAST(B.OPDATE AS DATE)
          INTO :COST;
      EXECUTE PROCEDURE REINTEGRATIONS_STOCK(1, NEW.PRODUIT, NEW.LOT, NEW.QTE, NEW.MQX, :COST, NEW.DX, :H_OPDATE);
    END
  END
END^

CREATE OR ALTER TRIGGER DETAILSBS_BUD FOR DETAILSBS
ACTIVE BEFORE UPDATE OR DELETE POSITION 0
AS
BEGIN
  IF (OLD.PRODUIT = 2147483647 OR COALESCE(OLD.MOVEMENT, 0) = 0) THEN EXIT;
  IF (DELETING) THEN EXCEPTION E_S1;
  IF (NEW.PRODUIT IS DISTINCT FROM OLD.PRODUIT OR NEW.LOT IS DISTINCT FROM OLD.LOT) THEN EXCEPTION E_S1;
  -- Less issued than already came back.
  IF (COALESCE(NEW.QTE, 0) * COALESCE(NEW.MX, 1) < NEW.MOVEMENT - 0.0000001) THEN EXCEPTION E_X1;
END^

-- An internal transfer line is valued from its product on insert, and its multiplier is
-- stored as the sales lines store theirs: 0 (box unticked) counts 1, 1 or nothing the
-- product's packaging quantity.
CREATE OR ALTER TRIGGER DETAILSDOTATION_BI FOR DETAILSDOTATION
ACTIVE BEFORE INSERT POSITION 0
AS
DECLARE VARIABLE LIV DOUBLE PRECISION;
DECLARE VARIABLE MPRIXLIV DOUBLE PRECISION;
DECLARE VARIABLE TVA DOUBLE PRECISION;
DECLARE VARIABLE CMUP DOUBLE PRECISION;
DECLARE VARIABLE D DATE;
BEGIN
  IF (NEW.PRODUIT = 2147483647 OR NEW.LINE = 2147483647) THEN EXIT;
  SELECT LIV, MPRIXLIV, TVA, CMUP FROM PRODUITS WHERE CODE = NEW.PRODUIT INTO :LIV, :MPRIXLIV, :TVA, :CMUP;
  SELECT CAST(OPDATE AS DATE) FROM DOTATIONS WHERE CODE = NEW.DOTATION INTO :D;
  IF (NEW.MQX IS NULL OR NEW.MQX = 1) THEN NEW.MQX = IIF(LIV IS NULL OR LIV < 1, 1, LIV);
  ELSE IF (NEW.MQX = 0) THEN NEW.MQX = 1;
  IF (NEW.PUHT IS NULL) THEN
  BEGIN
    NEW.PUHT = NULL;
    SELECT CMUP FROM INPUTOUTPUT WHERE PRODUIT = NEW.PRODUIT AND LOT = COALESCE(NEW.LOT, 0) AND OPDATE = :D
      INTO NEW.PUHT;
    NEW.PUHT = COALESCE(NEW.PUHT, CMUP, 0);
  END
  IF (NEW.MPRIX IS NULL) THEN NEW.MPRIX = COALESCE(MPRIXLIV, 1);
  IF (NEW.TVA IS NULL) THEN NEW.TVA = TVA;
END^

-- One packaging return per delivery note.
CREATE OR ALTER TRIGGER BONEMBALLAGE_RETOUR FOR BONEMBALLAGE
ACTIVE BEFORE INSERT OR UPDATE POSITION 1
AS
BEGIN
  IF (COALESCE(NEW.NATURE, 0) = 0 AND COALESCE(NEW.BL, 0) <> 0 AND
      EXISTS (SELECT 1 FROM BONEMBALLAGE WHERE BL = NEW.BL AND COALESCE(NATURE, 0) = 0 AND CODE <> NEW.CODE)) THEN
    EXCEPTION E_X5;
END^

-- A date's counts are validated (and the validation cancelled) a set of products at a time rather
-- than a product at a time: their stock moves are gathered in STOCK_MOVES_DAY, then each table
-- they change is written by one statement.

-- Stock and cost of (P, L) at the end of day D and of the day before, and the day's own row:
-- what a movement on day D starts from.
CREATE OR ALTER PROCEDURE STOCK_DAY_STATE (P INTEGER, L INTEGER, D DATE)
RETURNS (HAS_DAY SMALLINT, DAY_E DOUBLE PRECISION, DAY_O DOUBLE PRECISION, DAY_V DOUBLE PRECISION,
  DAY_S DOUBLE PRECISION, DAY_CM DOUBLE PRECISION, HAS_PREV SMALLINT, PREV_S DOUBLE PRECISION,
  PREV_CM DOUBLE PRECISION)
AS
BEGIN
  HAS_DAY = 0;
  HAS_PREV = 0;
  SELECT 1, ENTREES, SORTIES, VALENTREES, STOCK, CMUP FROM INPUTOUTPUT
    WHERE PRODUIT = :P AND LOT = :L AND OPDATE = :D
    INTO :HAS_DAY, :DAY_E, :DAY_O, :DAY_V, :DAY_S, :DAY_CM;
  SELECT FIRST 1 1, STOCK, CMUP FROM INPUTOUTPUT WHERE PRODUIT = :P AND LOT = :L AND OPDATE < :D
    ORDER BY OPDATE DESC INTO :HAS_PREV, :PREV_S, :PREV_CM;
  SUSPEND;
END^

-- Another workstation moving a product that a count date moves is never written over, and no lock is
-- taken ahead for it: the validation (and its cancellation) runs in one snapshot transaction, as every
-- transaction of the program does; it reads the stock as it stood when that transaction began and
-- writes each product it moves in the order a stock movement does (the days, the lot, then the
-- product's row, which every movement writes too). A movement committed after the transaction began
-- makes that write refused (an update conflict, or the key of a day's row the movement created): the
-- whole validation is refused and the movement stands. A movement reaching a product once it is written
-- waits for the validation's end. A product counted as it stands is not written: its count is validated
-- against the stock as it stood, as if the movement came after. A lock taken ahead would write each
-- moved product's row twice in the transaction (the second write costing several times the first), and
-- in the opposite order to a movement's.

-- The movements gathered in STOCK_MOVES_DAY, each (product, lot) once, all on day D, written as
-- STOCK_MOVE writes one (main store only): the day's row, the stock and cost of that day and of
-- every later day, the lot's and the product's stock and cost; a negative stock refused (X3)
-- when the company locks it. The gathered rows are dropped. The days are written from the stock the
-- caller read in its snapshot; the product's row is written last, whatever moved (see above).
-- Only the gathered rows of the codes P_FROM to P_TO are read. Their movements are joined to them by
-- M.PRODUIT + 0: joined on the bare column, the range of codes would be applied to the movements as
-- well, and the engine would then walk every movement of the range instead of the gathered rows.
CREATE OR ALTER PROCEDURE STOCK_MOVES_APPLY (D DATE, P_FROM INTEGER, P_TO INTEGER)
AS
DECLARE VARIABLE P INTEGER;
DECLARE VARIABLE L INTEGER;
DECLARE VARIABLE AT_ DATE;
DECLARE VARIABLE E DOUBLE PRECISION;
DECLARE VARIABLE O DOUBLE PRECISION;
DECLARE VARIABLE V DOUBLE PRECISION;
DECLARE VARIABLE OLD_S DOUBLE PRECISION;
DECLARE VARIABLE OLD_CM DOUBLE PRECISION;
DECLARE VARIABLE START_S DOUBLE PRECISION;
DECLARE VARIABLE START_CM DOUBLE PRECISION;
DECLARE VARIABLE S DOUBLE PRECISION;
DECLARE VARIABLE CM DOUBLE PRECISION;
DECLARE VARIABLE GP INTEGER;
DECLARE VARIABLE GL INTEGER;
DECLARE VARIABLE NEGATIFS SMALLINT;
BEGIN
  MERGE INTO INPUTOUTPUT I
    USING (SELECT * FROM STOCK_MOVES_DAY_NEW WHERE PRODUIT BETWEEN :P_FROM AND :P_TO) M
    ON I.PRODUIT = M.PRODUIT + 0 AND I.LOT = M.LOT AND I.OPDATE = :D
    WHEN MATCHED AND M.GONE = 1 THEN DELETE
    WHEN MATCHED THEN UPDATE SET ENTREES = M.NEW_E, SORTIES = M.NEW_O, VALENTREES = M.NEW_V, STOCK = M.NEW_S,
      CMUP = M.NEW_CM
    WHEN NOT MATCHED AND M.GONE = 0 THEN INSERT (PRODUIT, LOT, OPDATE, ENTREES, SORTIES, VALENTREES, STOCK, CMUP)
      VALUES (M.PRODUIT, M.LOT, :D, M.NEW_E, M.NEW_O, M.NEW_V, M.NEW_S, M.NEW_CM);

  -- The later days of each lot moved, from the end of the day moved: the stock runs on by each day's
  -- movements, and the cost changes only on a day with entries. The lots without a later entry keep
  -- the cost they start with: their days are written by one statement. Those with one are walked day
  -- after day, the entries averaged in.
  MERGE INTO INPUTOUTPUT I
    USING (SELECT A.PRODUIT, A.LOT, A.OPDATE, A.S, A.CM FROM (
             SELECT M.PRODUIT, M.LOT, L.OPDATE, L.STOCK AS OLD_S, L.CMUP AS OLD_CM, M.START_CM AS CM,
               M.START_S + SUM(L.ENTREES - L.SORTIES) OVER (PARTITION BY L.PRODUIT, L.LOT ORDER BY L.OPDATE) AS S
             FROM STOCK_MOVES_DAY_NEW M
             JOIN INPUTOUTPUT L ON L.PRODUIT = M.PRODUIT + 0 AND L.LOT = M.LOT AND L.OPDATE > :D
             WHERE M.PRODUIT BETWEEN :P_FROM AND :P_TO AND NOT EXISTS (SELECT 1 FROM INPUTOUTPUT X WHERE X.PRODUIT = M.PRODUIT AND X.LOT = M.LOT
                                 AND X.OPDATE > :D AND X.ENTREES <> 0)) A
           WHERE A.S IS DISTINCT FROM A.OLD_S OR A.CM IS DISTINCT FROM A.OLD_CM) A
    ON I.PRODUIT = A.PRODUIT AND I.LOT = A.LOT AND I.OPDATE = A.OPDATE
    WHEN MATCHED THEN UPDATE SET STOCK = A.S, CMUP = A.CM;
  GP = NULL;
  GL = NULL;
  FOR SELECT M.PRODUIT, M.LOT, I.OPDATE, I.ENTREES, I.SORTIES, I.VALENTREES, I.STOCK, I.CMUP, M.START_S,
        M.START_CM
      FROM STOCK_MOVES_DAY_NEW M
      JOIN INPUTOUTPUT I ON I.PRODUIT = M.PRODUIT + 0 AND I.LOT = M.LOT AND I.OPDATE > :D
      WHERE M.PRODUIT BETWEEN :P_FROM AND :P_TO AND EXISTS (SELECT 1 FROM INPUTOUTPUT X WHERE X.PRODUIT = M.PRODUIT AND X.LOT = M.LOT AND X.OPDATE > :D
                      AND X.ENTREES <> 0)
      ORDER BY M.PRODUIT, M.LOT, I.OPDATE
      INTO :P, :L, :AT_, :E, :O, :V, :OLD_S, :OLD_CM, :START_S, :START_CM
  DO
  BEGIN
    IF (GP IS DISTINCT FROM P OR GL IS DISTINCT FROM L) THEN
    BEGIN
      GP = P;
      GL = L;
      S = START_S;
      CM = START_CM;
    END
    CM = STOCK_DAY_COST(:S, :CM, :E, :V);
    S = S + E - O;
    IF (S IS DISTINCT FROM OLD_S OR CM IS DISTINCT FROM OLD_CM) THEN
      UPDATE INPUTOUTPUT SET STOCK = :S, CMUP = :CM WHERE PRODUIT = :P AND LOT = :L AND OPDATE = :AT_;
  END

  -- Each lot holds what its last day ends with: a later day's, else the day moved's. Its last day is
  -- looked for among the later days only, and as the one no day follows: matched to the latest day
  -- worked out for each row, every day of the lot would be read and that day worked out again for each.
  MERGE INTO LOTS T
    USING (SELECT M.PRODUIT, M.LOT, IIF(A.OPDATE IS NULL, M.END_S, A.STOCK) AS END_S,
                  IIF(A.OPDATE IS NULL, M.END_CM, A.CMUP) AS END_CM
           FROM STOCK_MOVES_DAY_NEW M
           LEFT JOIN INPUTOUTPUT A ON A.PRODUIT = M.PRODUIT + 0 AND A.LOT = M.LOT AND A.OPDATE > :D
             AND NOT EXISTS (SELECT 1 FROM INPUTOUTPUT I WHERE I.PRODUIT = A.PRODUIT AND I.LOT = A.LOT
                               AND I.OPDATE > A.OPDATE)
           WHERE M.PRODUIT BETWEEN :P_FROM AND :P_TO) M
    ON T.PRODUIT = M.PRODUIT AND T.LOT = M.LOT
    WHEN MATCHED THEN UPDATE SET STOCK = M.END_S, CMUP = M.END_CM
    WHEN NOT MATCHED THEN INSERT (PRODUIT, LOT, NATURE, STOCK, CMUP)
      VALUES (M.PRODUIT, M.LOT, 0, M.END_S, M.END_CM);

  -- Product: total stock; average over the lots in stock, else the cost of the latest entry.
  MERGE INTO PRODUITS R
    USING (SELECT T.PRODUIT, SUM(T.STOCK) AS TOTAL,
                  SUM(IIF(T.STOCK > 0, T.STOCK * COALESCE(T.CMUP, 0), 0)) AS VAL,
                  CAST(SUM(IIF(T.STOCK > 0, T.STOCK, 0)) AS DOUBLE PRECISION) AS POS,
                  SUM(IIF(T.NATURE = 2, T.STOCK, 0)) AS COMMISSION
           FROM (SELECT DISTINCT PRODUIT FROM STOCK_MOVES_DAY WHERE PRODUIT BETWEEN :P_FROM AND :P_TO) M
           JOIN LOTS T ON T.PRODUIT = M.PRODUIT
           GROUP BY T.PRODUIT) A
    ON R.CODE = A.PRODUIT
    WHEN MATCHED THEN UPDATE SET
      STOCK = COALESCE(A.TOTAL, 0),
      CMUP = IIF(A.POS > 0, A.VAL / A.POS,
                 (SELECT FIRST 1 I.CMUP FROM INPUTOUTPUT I WHERE I.PRODUIT = A.PRODUIT AND I.ENTREES > 0
                  ORDER BY I.OPDATE DESC)),
      SC = COALESCE(A.COMMISSION, 0);

  SELECT NEGATIFS FROM COMPANY_OPTIONS INTO :NEGATIFS;
  IF (NEGATIFS = 1 AND EXISTS (SELECT 1 FROM STOCK_MOVES_DAY M
        WHERE M.PRODUIT BETWEEN :P_FROM AND :P_TO AND M.Q < 0 AND (EXISTS (SELECT 1 FROM PRODUITS R WHERE R.CODE = M.PRODUIT AND R.STOCK < -0.0000001)
                           OR (M.LOT <> 0 AND EXISTS (SELECT 1 FROM LOTS T WHERE T.PRODUIT = M.PRODUIT
                                                      AND T.LOT = M.LOT AND T.STOCK < -0.0000001))))) THEN
    EXCEPTION E_X3;
  DELETE FROM STOCK_MOVES_DAY WHERE PRODUIT BETWEEN :P_FROM AND :P_TO;
END^

-- The gathered differences of a count date recorded (what cancelling gives back), then the stocked
-- goods moved.
CREATE OR ALTER PROCEDURE INVENTAIRE_ECARTS (OPDATE TIMESTAMP, D DATE, P_FROM INTEGER, P_TO INTEGER)
AS
BEGIN
  MERGE INTO ECARTS_INVENTAIRE E
    USING (SELECT PRODUIT, LOT, Q, C FROM STOCK_MOVES_DAY WHERE PRODUIT BETWEEN :P_FROM AND :P_TO AND ABS(Q) > 0.0000001) M
    ON E.PRODUIT = M.PRODUIT AND E.LOT = M.LOT AND E.OPDATE = :OPDATE
    WHEN MATCHED THEN UPDATE SET ECART = M.Q, COUT = M.C
    WHEN NOT MATCHED THEN INSERT (PRODUIT, LOT, OPDATE, ECART, COUT) VALUES (M.PRODUIT, M.LOT, :OPDATE, M.Q, M.C);
  DELETE FROM STOCK_MOVES_DAY WHERE PRODUIT BETWEEN :P_FROM AND :P_TO AND (NOT (ABS(Q) > 0.0000001) OR STOCKED = 0);
  EXECUTE PROCEDURE STOCK_MOVES_APPLY(:D, :P_FROM, :P_TO);
END^

-- Turns the counts of a date into stock, for the products whose codes lie from P_FROM to P_TO
-- (the program validates a date in a few such parts, in one transaction, to show its progress):
-- the count kept is the third team's when EQUIPE, else the first team's when the second agrees
-- or did not count, else the third's; a count that cannot be kept refuses the whole validation
-- (I1). Each row's stock moves by the count less the book stock at the end of that day; an
-- entry comes in at the day's average cost, or, for a lot without one, at the product's once
-- its other lots are counted.
CREATE OR ALTER PROCEDURE VALIDER_INVENTAIRE_PRODUITS (EQUIPE SMALLINT, OPDATE TIMESTAMP, P_FROM INTEGER,
  P_TO INTEGER)
AS
DECLARE VARIABLE D DATE;
BEGIN
  D = CAST(OPDATE AS DATE);
  DELETE FROM STOCK_MOVES_DAY WHERE PRODUIT BETWEEN :P_FROM AND :P_TO;
  DELETE FROM STOCK_MOVES_LATER WHERE PRODUIT BETWEEN :P_FROM AND :P_TO;
  IF (EXISTS (SELECT 1 FROM STOCKINIT S
        WHERE S.PRODUIT BETWEEN :P_FROM AND :P_TO AND S.OPDATE = :OPDATE AND COALESCE(S.VALID, 0) = 0
          AND IIF(COALESCE(:EQUIPE, 0) <> 0, S.Q3,
                  IIF(S.Q2 IS NULL OR S.Q1 IS NOT DISTINCT FROM S.Q2, S.Q1, S.Q3)) IS NULL)) THEN
    EXCEPTION E_I1;
  INSERT INTO STOCK_MOVES_DAY (PRODUIT, LOT, KEPT, BOOK, CM, STOCKED, HAS_DAY, DAY_E, DAY_O, DAY_V, HAS_PREV,
      PREV_S, PREV_CM, Q, C)
    SELECT T.PRODUIT, T.LOT, T.KEPT, T.BOOK, T.CM, T.STOCKED, T.HAS_DAY, T.DAY_E, T.DAY_O, T.DAY_V, T.HAS_PREV,
      T.PREV_S, T.PREV_CM, T.KEPT - T.BOOK, IIF(T.KEPT > T.BOOK, T.CM, NULL)
    FROM (
      SELECT S.PRODUIT, S.LOT,
        IIF(COALESCE(:EQUIPE, 0) <> 0, S.Q3, IIF(S.Q2 IS NULL OR S.Q1 IS NOT DISTINCT FROM S.Q2, S.Q1, S.Q3))
          AS KEPT,
        IIF(X.HAS_DAY = 1, X.DAY_S, IIF(X.HAS_PREV = 1, X.PREV_S, 0)) AS BOOK,
        IIF(X.HAS_DAY = 1, X.DAY_CM, IIF(X.HAS_PREV = 1, X.PREV_CM, NULL)) AS CM,
        IIF(R.NATURE IN (1, 2, 3, 5) AND S.PRODUIT NOT IN (0, 2147483647), 1, 0) AS STOCKED,
        X.HAS_DAY, X.DAY_E, X.DAY_O, X.DAY_V, X.HAS_PREV, X.PREV_S, X.PREV_CM
      FROM STOCKINIT S
      LEFT JOIN PRODUITS R ON R.CODE = S.PRODUIT
      LEFT JOIN STOCK_DAY_STATE(S.PRODUIT, S.LOT, :D) X ON 1 = 1
      WHERE S.PRODUIT BETWEEN :P_FROM AND :P_TO AND S.OPDATE = :OPDATE AND COALESCE(S.VALID, 0) = 0) T;
  UPDATE STOCKINIT S SET
    QTE = IIF(COALESCE(:EQUIPE, 0) <> 0, S.Q3, IIF(S.Q2 IS NULL OR S.Q1 IS NOT DISTINCT FROM S.Q2, S.Q1, S.Q3)),
    VALID = 1
    WHERE S.PRODUIT BETWEEN :P_FROM AND :P_TO AND S.OPDATE = :OPDATE AND COALESCE(S.VALID, 0) = 0;
  -- An entry into a lot without a cost of its own comes in at the product's cost: once the
  -- product's other lots are moved when some of them move now (their moves change that cost), else
  -- at once, at the cost the product has (a second pass for every such entry would read and write
  -- the same days again).
  INSERT INTO STOCK_MOVES_LATER (PRODUIT, LOT, KEPT, BOOK, STOCKED)
    SELECT M.PRODUIT, M.LOT, M.KEPT, M.BOOK, M.STOCKED FROM STOCK_MOVES_DAY M
    WHERE M.PRODUIT BETWEEN :P_FROM AND :P_TO AND M.KEPT > M.BOOK AND (M.CM IS NULL OR M.CM = 0)
      AND EXISTS (SELECT 1 FROM STOCK_MOVES_DAY O WHERE O.PRODUIT = M.PRODUIT AND O.STOCKED = 1
                    AND ABS(O.Q) > 0.0000001 AND NOT (O.KEPT > O.BOOK AND (O.CM IS NULL OR O.CM = 0)));
  DELETE FROM STOCK_MOVES_DAY M
    WHERE M.PRODUIT BETWEEN :P_FROM AND :P_TO AND EXISTS (SELECT 1 FROM STOCK_MOVES_LATER L WHERE L.PRODUIT = M.PRODUIT AND L.LOT = M.LOT);
  UPDATE STOCK_MOVES_DAY M SET C = COALESCE((SELECT R.CMUP FROM PRODUITS R WHERE R.CODE = M.PRODUIT), 0)
    WHERE M.PRODUIT BETWEEN :P_FROM AND :P_TO AND M.KEPT > M.BOOK AND (M.CM IS NULL OR M.CM = 0);
  EXECUTE PROCEDURE INVENTAIRE_ECARTS(:OPDATE, :D, :P_FROM, :P_TO);
  IF (EXISTS (SELECT 1 FROM STOCK_MOVES_LATER WHERE PRODUIT BETWEEN :P_FROM AND :P_TO)) THEN
  BEGIN
    INSERT INTO STOCK_MOVES_DAY (PRODUIT, LOT, KEPT, BOOK, STOCKED, HAS_DAY, DAY_E, DAY_O, DAY_V, HAS_PREV,
        PREV_S, PREV_CM, Q, C)
      SELECT M.PRODUIT, M.LOT, M.KEPT, M.BOOK, M.STOCKED, X.HAS_DAY, X.DAY_E, X.DAY_O, X.DAY_V, X.HAS_PREV,
        X.PREV_S, X.PREV_CM, M.KEPT - M.BOOK, COALESCE(R.CMUP, 0)
      FROM STOCK_MOVES_LATER M
      LEFT JOIN PRODUITS R ON R.CODE = M.PRODUIT
      LEFT JOIN STOCK_DAY_STATE(M.PRODUIT, M.LOT, :D) X ON 1 = 1
      WHERE M.PRODUIT BETWEEN :P_FROM AND :P_TO;
    DELETE FROM STOCK_MOVES_LATER WHERE PRODUIT BETWEEN :P_FROM AND :P_TO;
    EXECUTE PROCEDURE INVENTAIRE_ECARTS(:OPDATE, :D, :P_FROM, :P_TO);
  END
END^

CREATE OR ALTER PROCEDURE VALIDER_INVENTAIRE (EQUIPE SMALLINT, OPDATE TIMESTAMP)
AS
BEGIN
  EXECUTE PROCEDURE VALIDER_INVENTAIRE_PRODUITS(:EQUIPE, :OPDATE, -2147483648, 2147483647);
END^

-- Undoes the validation of a date for the products whose codes lie from P_FROM to P_TO: the stock
-- moves back by what it moved, the counts open again.
CREATE OR ALTER PROCEDURE DEVALIDER_INVENTAIRE_PRODUITS (OPDATE TIMESTAMP, P_FROM INTEGER, P_TO INTEGER)
AS
DECLARE VARIABLE D DATE;
BEGIN
  D = CAST(OPDATE AS DATE);
  DELETE FROM STOCK_MOVES_DAY WHERE PRODUIT BETWEEN :P_FROM AND :P_TO;
  INSERT INTO STOCK_MOVES_DAY (PRODUIT, LOT, Q, C, STOCKED, HAS_DAY, DAY_E, DAY_O, DAY_V, HAS_PREV, PREV_S,
      PREV_CM)
    SELECT E.PRODUIT, E.LOT, -E.ECART, E.COUT, 1, X.HAS_DAY, X.DAY_E, X.DAY_O, X.DAY_V, X.HAS_PREV, X.PREV_S,
      X.PREV_CM
    FROM ECARTS_INVENTAIRE E
    JOIN PRODUITS R ON R.CODE = E.PRODUIT
    LEFT JOIN STOCK_DAY_STATE(E.PRODUIT, E.LOT, :D) X ON 1 = 1
    WHERE E.PRODUIT BETWEEN :P_FROM AND :P_TO AND E.OPDATE = :OPDATE AND E.ECART <> 0
      AND R.NATURE IN (1, 2, 3, 5) AND E.PRODUIT NOT IN (0, 2147483647);
  EXECUTE PROCEDURE STOCK_MOVES_APPLY(:D, :P_FROM, :P_TO);
  DELETE FROM ECARTS_INVENTAIRE WHERE PRODUIT BETWEEN :P_FROM AND :P_TO AND OPDATE = :OPDATE;
  UPDATE STOCKINIT SET VALID = 0 WHERE PRODUIT BETWEEN :P_FROM AND :P_TO AND OPDATE = :OPDATE;
END^

CREATE OR ALTER PROCEDURE DEVALIDER_INVENTAIRE (OPDATE TIMESTAMP)
AS
BEGIN
  EXECUTE PROCEDURE DEVALIDER_INVENTAIRE_PRODUITS(:OPDATE, -2147483648, 2147483647);
END^

SET TERM ; ^

-- A product's latest entry, whose cost it takes once no lot holds stock (an inventory's validation
-- asks it of every product counted to nothing): walking this index from the newest day finds it
-- without reading and sorting all the product's days.
CREATE DESCENDING INDEX INPUTOUTPUT_ENTREES_DESC ON INPUTOUTPUT (PRODUIT, OPDATE);

-- A count date's rows, read by its validation, its cancellation and the list of count dates: without it each
-- of them reads every count of every earlier date as well, a cost growing with each inventory kept.
CREATE INDEX STOCKINIT_OPDATE ON STOCKINIT (OPDATE, PRODUIT);

-- The issue note list shows the newest notes first and reads a screen at a time; walking this
-- index gives its first screen without sorting the year.
CREATE DESCENDING INDEX BS_NUMERO_DESC ON BS (NUMERO, OPDATE);

-- The write-off, transfer-out, received-transfer and reintegration lists show the newest
-- documents first and read a screen at a time: walking these indexes gives their first screen
-- without sorting the year. The received transfers are listed by fiscal year.
CREATE DESCENDING INDEX PV_NUMERO_DESC ON PV (NUMERO, OPDATE);
CREATE DESCENDING INDEX CF_NUMERO_DESC ON CF (NUMERO, OPDATE);
CREATE DESCENDING INDEX CR_NUMERO_DESC ON CR (EXERCICE, NUMERO, OPDATE);
CREATE DESCENDING INDEX REINTEGRATION_NUMERO_DESC ON REINTEGRATION (NUMERO, OPDATE);
-- Ordered by their date (a click on the date's title), these lists and the issue notes read
-- their last screen here.
CREATE DESCENDING INDEX CR_OPDATE_DESC ON CR (OPDATE, NUMERO);
CREATE DESCENDING INDEX BS_OPDATE_DESC ON BS (OPDATE, NUMERO);
CREATE DESCENDING INDEX PV_OPDATE_DESC ON PV (OPDATE, NUMERO);
CREATE DESCENDING INDEX CF_OPDATE_DESC ON CF (OPDATE, NUMERO);
CREATE DESCENDING INDEX REINTEGRATION_OPDATE_DESC ON REINTEGRATION (OPDATE, NUMERO);
-- The internal transfer list of a year, in the order of the notes' key, opens on its newest
-- notes the same way.
CREATE DESCENDING INDEX DOTATIONS_NUMERO_DESC ON DOTATIONS (NATURE, EXERCICE, NUMERO);
-- A reintegration note's lines are read by their note (its page, its deletion, its report).
CREATE INDEX REINTEGRATIONS_REINTEGRATION ON REINTEGRATIONS (REINTEGRATION);
