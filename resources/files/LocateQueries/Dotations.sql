-- Internal transfers of the list, with the criteria of the window's search panel. A user
-- whose DX is not 1 sees the notes whose depots lie in the regions listed for him (side 4),
-- or every note when none is listed; the own stock and the workshop are everyone's. Newest
-- first: within the year the list shows, the order of the notes' key (nature, year, number).
SELECT D.*
FROM DOTATIONS D
WHERE (D.NATURE=:NATURE)
AND (D.OPDATE>=CAST(:DEBUT AS DATE))
AND (D.OPDATE<DATEADD(DAY, 1, CAST(:FIN AS DATE)))
!ORIGINE AND (D.ORIGINE=:ORIGINE)!ORIGINE
!DESTINATION AND (D.DESTINATION=:DESTINATION)!DESTINATION
!MATRICULE AND (D.MATRICULE=:MATRICULE)!MATRICULE
!PRODUIT AND (D.CODE IN (SELECT L.DOTATION FROM DETAILSDOTATION L WHERE L.PRODUIT=:PRODUIT))!PRODUIT
AND ((CAST(:DX AS INTEGER)=1)
  OR NOT EXISTS (SELECT 1 FROM RX X WHERE (X.UID=:UID) AND (X.NATURE=4))
  OR (((D.ORIGINE IS NULL) OR (D.ORIGINE=0)
       OR EXISTS (SELECT 1 FROM DEPOTS P WHERE (P.CODE=D.ORIGINE)
                  AND (P.REGION IN (SELECT X.REGION FROM RX X WHERE (X.UID=:UID) AND (X.NATURE=4)))))
  AND ((D.DESTINATION IS NULL) OR (D.DESTINATION=0)
       OR EXISTS (SELECT 1 FROM DEPOTS P WHERE (P.CODE=D.DESTINATION)
                  AND (P.REGION IN (SELECT X.REGION FROM RX X WHERE (X.UID=:UID) AND (X.NATURE=4)))))))
ORDER BY D.NATURE DESC, D.EXERCICE DESC, D.NUMERO DESC
