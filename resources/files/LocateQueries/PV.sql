-- Write-off reports of the list, with the criteria of the window's search panel, in the order of their numbers.
SELECT P.*
FROM PV P
WHERE (P.OPDATE>=CAST(:DEBUT AS DATE))
AND (P.OPDATE<DATEADD(DAY, 1, CAST(:FIN AS DATE)))
!PRODUIT AND (P.CODE IN (SELECT D.PV FROM DETAILSPV D WHERE D.PRODUIT=:PRODUIT))!PRODUIT
ORDER BY P.NUMERO, P.OPDATE
