-- Partners (employees, associates, external, waiters) with their balance; a user whose
-- TX is not 1 sees only the kinds listed for him in CTX.
SELECT A.CODE, A.PRINCIPAL, A.RSOUNOM, A.MOUVEMENT AS SOLDE, A.TFX
FROM CLIENTS A
WHERE (A.FRCLT=4)
AND ((CAST(:TX AS INTEGER)=1) OR (A.TFX IN (SELECT C.TX FROM CTX C WHERE C.UID=:CODE)))
ORDER BY A.RSOUNOM
