-- Delivery notes of the list, with the criteria of the editor's selection panel, in the order of their numbers.
-- DETAIL+0: the kinds are checked on the rows the numbers index gives, rather than read for the
-- whole table from the kinds index before the first row.
SELECT *
FROM BL
WHERE (COMPLEMENT=3)
AND (DETAIL+0 IN (0, 1))
AND (OPDATE>=:DEBUT)
AND (CAST(OPDATE AS DATE)<=:FIN)
!CLIENT AND (CLIENT=:CLIENT)!CLIENT
!PRODUIT AND (CODE IN (SELECT D.BL FROM DETAILBL D WHERE D.PRODUIT=:PRODUIT))!PRODUIT
ORDER BY NUMERO, OPDATE
