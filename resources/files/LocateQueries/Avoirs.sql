-- Customer credit notes of the list, with the criteria of the editor's selection panel, as the
-- signed-in user may see them: customers of his families, activity, territory and regions;
-- in the order of their numbers. The customer's conditions are asked of his row alone, not joined: the list then
-- walks the numbers index of its series and reads a screen at a time.
SELECT R.*
FROM RL R
WHERE (R.NATURE=1)
AND (R.OPDATE>=CAST(:DEBUT AS DATE))
AND (R.OPDATE<DATEADD(DAY, 1, CAST(:FIN AS DATE)))
!CLIENT AND (R.CLIENT=:CLIENT)!CLIENT
!PRODUIT AND (R.CODE IN (SELECT D.RL FROM DETAILSRL D WHERE D.PRODUIT=:PRODUIT))!PRODUIT
!DCX AND EXISTS (SELECT 1 FROM CLIENTS A JOIN DECOUPAGES B ON (B.DECOUPAGE=A.DECOUPAGE) AND (B.PARENT=:DCX) WHERE A.CODE=R.CLIENT)!DCX
!ACX AND EXISTS (SELECT 1 FROM CLIENTS A WHERE (A.CODE=R.CLIENT) AND (A.ACTIVITY=:ACX))!ACX
!FCX AND EXISTS (SELECT 1 FROM CLIENTS A WHERE (A.CODE=R.CLIENT) AND (A.FAMILLE=:FCX))!FCX
AND ((CAST(:CX AS INTEGER)=1) OR NOT EXISTS (SELECT 1 FROM RX X WHERE (X.UID=:UID) AND (X.NATURE=1))
  OR EXISTS (SELECT 1 FROM CLIENTS A WHERE (A.CODE=R.CLIENT)
             AND (A.REGION IN (SELECT X.REGION FROM RX X WHERE (X.UID=:UID) AND (X.NATURE=1)))))
ORDER BY R.NUMERO, R.OPDATE
