-- Missions joining or leaving a mission invoice; the invoice's totals follow through the mission triggers.
-- Missions joining one by one: a mission already on an invoice, marked not to be
-- invoiced or of another customer is refused, so that a mission invoiced meanwhile on another
-- workstation is never moved from one invoice to another.
--
--   exception            code              raised when
--   E_MISSION_FACTUREE   MISSION_FACTUREE  a mission already invoiced, not billable or of another customer

SET TERM ^ ;

CREATE EXCEPTION E_MISSION_FACTUREE 'MISSION_FACTUREE'^

CREATE OR ALTER PROCEDURE FACTURER_MISSION (MISSION INTEGER = NULL, FACTURE INTEGER = NULL, CLIENT INTEGER = NULL)
AS
BEGIN
  IF (MISSION IS NOT NULL AND FACTURE IS NOT NULL) THEN
  BEGIN
    UPDATE MISSIONS M SET M.FACTURE = :FACTURE
      WHERE M.CODE = :MISSION AND M.FACTURE IS NULL AND COALESCE(M.NATURE, 0) = 0
        AND M.CLIENT = (SELECT F.CLIENT FROM FACTURE F WHERE F.CODE = :FACTURE);
    IF (ROW_COUNT = 0) THEN
      EXCEPTION E_MISSION_FACTUREE;
  END
  ELSE IF (MISSION IS NULL AND FACTURE IS NOT NULL AND CLIENT IS NOT NULL) THEN
    UPDATE MISSIONS SET FACTURE = :FACTURE WHERE CLIENT = :CLIENT AND FACTURE IS NULL AND COALESCE(NATURE, 0) = 0;
  ELSE IF (MISSION IS NOT NULL) THEN
    UPDATE MISSIONS SET FACTURE = NULL WHERE CODE = :MISSION;
  ELSE IF (FACTURE IS NOT NULL) THEN
    UPDATE MISSIONS SET FACTURE = NULL WHERE FACTURE = :FACTURE;
END^

SET TERM ; ^
