-- Till tickets and delivery notes of the open fiscal year between two dates, for one
-- customer and one product when they are chosen.
SELECT A.CODE, A.NUMERO, A.EXERCICE, A.OPDATE, A.CLIENT, A.PRINTED, A.DT, A.COMMERCIAL, A.TTC, A.TTABLE
FROM BL A
WHERE (A.COMPLEMENT=3)
AND (A.DETAIL IN (0, 1))
AND (CAST(A.OPDATE AS DATE) BETWEEN :DEBUT AND :FIN)
!CLIENT AND (A.CLIENT=:CLIENT)!CLIENT
!Produit AND EXISTS (SELECT 1 FROM DETAILBL D WHERE (D.BL=A.CODE) AND (D.PRODUIT=:Produit))!Produit
ORDER BY A.OPDATE, A.NUMERO
