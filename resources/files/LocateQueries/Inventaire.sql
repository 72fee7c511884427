-- The count list of a date: every stocked product (each lot of a lot-managed one), its
-- book stock at the end of the count date, and the three teams' counts. A lot-managed
-- product is counted by lot: the row of no lot stays only while it holds stock or a count.
SELECT C.REF, C.D, C.REF_O, C.RECEP, C.CODE AS PRODUIT, COALESCE(D.LOT, 0) AS LOT, B.VALID,
  B.Q1 AS E1, B.Q2 AS E2, B.Q3 AS E3, B.T1, B.T2, B.T3,
  CAST(COALESCE(A.STOCK, 0) AS NUMERIC(18, 6)) AS STOCK, COALESCE(A.CMUP, C.CMUP) AS CMUP,
  D.TAILLE, D.COULEUR, D.NUMERO, D.EXTENSION, D.EXPDATE, C.FAMILLE, C.DEPOT
FROM PRODUITS C
LEFT JOIN LOTS D ON (D.PRODUIT = C.CODE) AND (C.LOT <> 0)
LEFT JOIN MAXDATE M ON (M.EC = :EC) AND (M.PRODUIT = C.CODE) AND (M.LOT = COALESCE(D.LOT, 0))
LEFT JOIN INPUTOUTPUT A ON (A.PRODUIT = C.CODE) AND (A.LOT = COALESCE(D.LOT, 0)) AND (A.OPDATE = M.OPDATE)
LEFT JOIN STOCKINIT B ON (B.PRODUIT = C.CODE) AND (B.LOT = COALESCE(D.LOT, 0)) AND (B.OPDATE = :OPDATE)
WHERE C.NATURE IN (1, 2)
AND NOT ((C.LOT <> 0) AND (COALESCE(D.LOT, 0) = 0) AND (COALESCE(A.STOCK, 0) = 0) AND (B.PRODUIT IS NULL))
ORDER BY C.REF
