-- The code of a third party is unique within its kind, and which column carries it follows the
-- company's code mode (ENTREPRISE.NCLIENT): text codes in PRINCIPAL (1, the default) or numbers
-- in NUMCLIENT (0). This engine counts (1, NULL) twice as a duplicate in a key over several
-- columns, so a numbered folder cannot keep the rule on PRINCIPAL (every customer's PRINCIPAL is
-- empty there). The rule is switched with the mode:
--   text mode:    constraint U_CLIENTS UNIQUE (FRCLT, PRINCIPAL);
--   numeric mode: unique index U_CLIENTS over FRCLT and NUMCLIENT, leaving out depots,
--                 partners and delegates, which always carry text codes (U_DELEGUES).
-- The name stays U_CLIENTS in both modes: the posting handlers repair a clash by that name.

SET TERM ^;

CREATE OR ALTER PROCEDURE SET_CLIENT_CODE_RULE (NUMERIC_MODE SMALLINT)
AS
BEGIN
  IF (EXISTS(SELECT 1 FROM RDB$RELATION_CONSTRAINTS
             WHERE RDB$CONSTRAINT_NAME = 'U_CLIENTS' AND RDB$RELATION_NAME = 'CLIENTS')) THEN
    EXECUTE STATEMENT 'ALTER TABLE CLIENTS DROP CONSTRAINT U_CLIENTS' WITH AUTONOMOUS TRANSACTION;
  ELSE IF (EXISTS(SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'U_CLIENTS')) THEN
    EXECUTE STATEMENT 'DROP INDEX U_CLIENTS' WITH AUTONOMOUS TRANSACTION;
  IF (NUMERIC_MODE = 1) THEN
    EXECUTE STATEMENT 'CREATE UNIQUE INDEX U_CLIENTS ON CLIENTS COMPUTED BY '
      || '(IIF(FRCLT IN (3, 4, 6), NULL, FRCLT || '':'' || NUMCLIENT))' WITH AUTONOMOUS TRANSACTION;
  ELSE
    EXECUTE STATEMENT 'ALTER TABLE CLIENTS ADD CONSTRAINT U_CLIENTS UNIQUE (FRCLT, PRINCIPAL)'
      WITH AUTONOMOUS TRANSACTION;
END^

-- The company row is written by the new-company wizard and the options: the rule follows.
CREATE OR ALTER TRIGGER ENTREPRISE_CLIENT_CODE_MODE FOR ENTREPRISE ACTIVE AFTER INSERT OR UPDATE POSITION 50
AS
BEGIN
  IF (INSERTING OR COALESCE(NEW.NCLIENT, 1) IS DISTINCT FROM COALESCE(OLD.NCLIENT, 1)) THEN
  BEGIN
    IF (INSERTING AND COALESCE(NEW.NCLIENT, 1) <> 0) THEN
      EXIT; -- the template's rule already is the text-mode rule
    EXECUTE PROCEDURE SET_CLIENT_CODE_RULE(IIF(COALESCE(NEW.NCLIENT, 1) = 0, 1, 0));
  END
END^

SET TERM ;^
COMMIT;
