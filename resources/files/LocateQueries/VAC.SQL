-- Till tickets and delivery notes between two dates, for one customer and one product when
-- they are chosen, in date order (read a screen at a time through the index on the date).
SELECT A.CODE, A.NUMERO, A.EXERCICE, A.OPDATE, A.CLIENT, A.PRINTED, A.DT, A.COMMERCIAL, A.TTC, A.TTABLE
FROM BL A
WHERE (A.OPDATE >= CAST(:DEBUT AS DATE))
AND (A.OPDATE < DATEADD(1 DAY TO CAST(:FIN AS DATE)))
AND (A.COMPLEMENT=3)
AND (A.DETAIL IN (0, 1))
!CLIENT AND (A.CLIENT=:CLIENT)!CLIENT
!Produit AND EXISTS (SELECT 1 FROM DETAILBL D WHERE (D.BL=A.CODE) AND (D.PRODUIT=:Produit))!Produit
ORDER BY A.OPDATE, A.NUMERO
