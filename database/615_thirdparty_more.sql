-- The third-party windows ask two things of CLIENTS at every save of a new card: is the
-- typed name already used (RSOUNOM = ? within the kind), and what is the next number of the
-- kind (MAX(NUMCLIENT) for one FRCLT). With tens of thousands of customers both would walk
-- every row of the kind; these indexes answer them at once.
CREATE INDEX IDX_CLIENTS_RSOUNOM ON CLIENTS (RSOUNOM);
-- The customers list comes sorted by its code a screen at a time: walked in this index, its
-- first screen is read without sorting every customer first.
CREATE INDEX IDX_CLIENTS_PRINCIPAL ON CLIENTS (PRINCIPAL);
CREATE DESCENDING INDEX IDX_CLIENTS_FRCLT_NUMCLIENT ON CLIENTS (FRCLT, NUMCLIENT);
COMMIT;
