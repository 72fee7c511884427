-- Depots (the main stock included); a user whose DX is not 1 sees the depots of the
-- regions listed for him (side 4), or all when none is listed.
SELECT A.*
FROM DEPOTS A
WHERE ((CAST(:DX AS INTEGER)=1) OR (A.CODE=0)
  OR NOT EXISTS (SELECT 1 FROM RX R WHERE (R.UID=:CODE) AND (R.NATURE=4))
  OR (A.REGION IN (SELECT R.REGION FROM RX R WHERE (R.UID=:CODE) AND (R.NATURE=4))))
