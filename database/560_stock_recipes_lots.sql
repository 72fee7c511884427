-- Recipes and the lots they name: what the recipe editor, its "Appliquer" and the lot dialogs rely on.

SET TERM ^ ;

-- A deleted recipe takes its components and resources with it: the next recipe given that number
-- (numbers are the largest + 1) must not inherit them. Placeholder rows are never touched.
CREATE OR ALTER TRIGGER LESFORMULES_AD FOR LESFORMULES
ACTIVE AFTER DELETE POSITION 0
AS
BEGIN
  DELETE FROM FORMULE
    WHERE PC = OLD.PC AND FORMULE = OLD.NUM AND PRODUIT IS DISTINCT FROM 2147483647;
  DELETE FROM RESSOURCESFORMULE
    WHERE PC = OLD.PC AND FORMULE = OLD.NUM AND RESSOURCE <> 2147483647;
END^

-- The editor never writes the order of the resources of a recipe: a new row comes last.
CREATE OR ALTER TRIGGER RESSOURCESFORMULE_BI FOR RESSOURCESFORMULE
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.NL IS NULL) THEN
    SELECT COALESCE(MAX(NL), 0) + 1 FROM RESSOURCESFORMULE
      WHERE PC = NEW.PC AND FORMULE = NEW.FORMULE AND NL <> 2147483647
      INTO NEW.NL;
END^

-- A lot that a recipe or a production consumption names stays: deleting it would leave the recipe
-- or the production line pointing at nothing. The lot dialogs show their own text (no code).
CREATE OR ALTER TRIGGER LOTS_BD_RECIPES FOR LOTS
ACTIVE BEFORE DELETE POSITION 1
AS
DECLARE VARIABLE P INTEGER;
DECLARE VARIABLE L INTEGER;
BEGIN
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'VORNA_PRODUCT_DELETING') = CAST(OLD.PRODUIT AS VARCHAR(12))) THEN EXIT;
  P = OLD.PRODUIT; L = OLD.LOT;
  IF (EXISTS (SELECT 1 FROM FORMULE WHERE PRODUIT = :P AND LOT = :L)
      OR EXISTS (SELECT 1 FROM KITFAB WHERE PRODUIT = :P AND LOT = :L)
      OR EXISTS (SELECT 1 FROM DETAILSFABRICATION WHERE PRODUIT = :P AND LOT = :L)) THEN
    EXCEPTION E_REFUS;
END^

-- A recipe applied to past production (FORMULE_FABRICATION) rebuilds production lines: it lives with
-- the production effects it relies on (640_production_tools.sql).

SET TERM ; ^
