-- The structure's issue notes of the period, oldest first: the picker opens on the last one.
SELECT S.CODE, S.NUMERO, S.OPDATE, S.PRINTED
FROM BS S
WHERE (S.TIERS=:TX)
AND (S.OPDATE>=CAST(:DEBUT AS DATE))
AND (S.OPDATE<DATEADD(DAY, 1, CAST(:FIN AS DATE)))
ORDER BY S.OPDATE, S.NUMERO
