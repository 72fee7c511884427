-- Service invoices of the list, with the criteria of the editor's selection panel, in the order of their numbers.
SELECT *
FROM BL
WHERE (DETAIL=11)
AND (OPDATE>=:DEBUT)
AND (CAST(OPDATE AS DATE)<=:FIN)
!CLIENT AND (CLIENT=:CLIENT)!CLIENT
!PRODUIT AND (CODE IN (SELECT D.BL FROM DETAILBL D WHERE D.PRODUIT=:PRODUIT))!PRODUIT
ORDER BY NUMERO, OPDATE
