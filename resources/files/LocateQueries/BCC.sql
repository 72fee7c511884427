-- Customer orders of the list (every state), with the criteria of the editor's selection panel, in the order of their numbers.
SELECT *
FROM BCC
WHERE (OPDATE>=:DEBUT)
AND (CAST(OPDATE AS DATE)<=:FIN)
!CLIENT AND (CLIENT=:CLIENT)!CLIENT
!PRODUIT AND (CODE IN (SELECT D.BC FROM DETAILSBCC D WHERE D.PRODUIT=:PRODUIT))!PRODUIT
ORDER BY NUMERO, OPDATE
