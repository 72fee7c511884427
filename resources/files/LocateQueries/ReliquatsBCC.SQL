-- The customer's open orders having a line of a stocked product left to deliver (each order
-- once, without sorting the lines of every order away).
SELECT B.OPDATE, B.CODE, B.REFBON, B.DATEBON, B.NUMERO, B.COMMERCIAL
FROM BCC B
WHERE (B.ETAT=0)
AND   (B.CLIENT=:CLIENT)
AND   (B.OPDATE>=:DEBUT)
AND   (CAST(B.OPDATE AS DATE)<=:FIN)
AND   EXISTS (SELECT 1
              FROM DETAILSBCC A, PRODUITS C
              WHERE (A.BC=B.CODE)
              AND   (A.QTE-A.LIV>0)
              AND   (A.PRODUIT=C.CODE)
              AND   (C.NATURE IN (0,1,2))
!PRODUIT      AND   (A.PRODUIT=:PRODUIT)!PRODUIT
             )
ORDER BY B.OPDATE, B.NUMERO
