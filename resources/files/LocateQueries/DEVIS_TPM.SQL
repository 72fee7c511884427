-- Transport quotes of the list, with the criteria of the editor's selection panel, in the order of their numbers.
SELECT *
FROM DEVIS
WHERE (NATURE=1)
AND (OPDATE>=:DEBUT)
AND (CAST(OPDATE AS DATE)<=:FIN)
!CLIENT AND (CLIENT=:CLIENT)!CLIENT
!PRODUIT AND (ID IN (SELECT D.ID FROM DETAILSDEVIS D WHERE D.PRODUIT=:PRODUIT))!PRODUIT
ORDER BY NUMERO, OPDATE
