/* La mission imprimée sur une ligne : l'itinéraire, la marchandise et le chargement, au prix de la mission (son
   immobilisation comprise) et à son taux de TVA */
SELECT LPAD(M.NUMERO, 5, '0') AS REF,
  TRIM(COALESCE(I.LIBELLE, '') || IIF(P.LIBELLE IS NULL, '', ' - ' || P.LIBELLE) || IIF(T.LIBELLE IS NULL, '', ' - ' || T.LIBELLE)) AS D,
  0 AS COMMENTAIRE, 1 AS QTE, COALESCE(M.PUHT, 0) + COALESCE(M.PC_IMMO, 0) AS PU, COALESCE(M.TTVA, 0) AS TVA,
  ROUND(COALESCE(M.PUHT, 0) + COALESCE(M.PC_IMMO, 0), 2) AS MONTANT
FROM MISSIONS M
LEFT JOIN ITINERAIRE I ON (I.CODE = M.ITINERAIRE)
LEFT JOIN PT P ON (P.CODE = M.PRODUIT)
LEFT JOIN TC T ON (T.CODE = M.TC)
WHERE M.CODE = :CODE
