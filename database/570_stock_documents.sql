-- Stock documents: what the write-off reports and the other stock documents rely on.

SET TERM ^ ;

-- A write-off report takes its lines and its signatories with it, in the statement that
-- deletes it.
CREATE OR ALTER TRIGGER PV_BD FOR PV
ACTIVE BEFORE DELETE POSITION 0
AS
BEGIN
  DELETE FROM DETAILSPV WHERE PV = OLD.CODE;
  DELETE FROM SIGNATAIRES WHERE PV = OLD.CODE;
END^

SET TERM ; ^
