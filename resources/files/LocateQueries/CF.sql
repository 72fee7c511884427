-- Transfer-out notes of the list, with the criteria of the window's search panel (UNIT: the
-- receiving unit; CLIENT: the place the goods left). The units are the company's own: the
-- restrictions on customers do not apply to them. In the order of their numbers.
SELECT C.*
FROM CF C
WHERE (C.OPDATE>=CAST(:DEBUT AS DATE))
AND (C.OPDATE<DATEADD(DAY, 1, CAST(:FIN AS DATE)))
!UNIT AND (C.UNIT=:UNIT)!UNIT
!CLIENT AND (C.ORIGINE=:CLIENT)!CLIENT
!PRODUIT AND (C.CODE IN (SELECT D.CF FROM DETAILSCF D WHERE D.PRODUIT=:PRODUIT))!PRODUIT
ORDER BY C.NUMERO, C.OPDATE
