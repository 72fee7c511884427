/* L'en-tête de la cession reçue imprimée : l'unité qui a cédé et les documents qui accompagnaient la marchandise */
SELECT H.CODE, H.NUMERO, H.EXERCICE, H.OPDATE, H.CF, H.DATE_CF, H.BC, H.DATEBC, H.BL, H.DATEBL, H.INFOSCOMP, H.CHAUFFEUR, H.MATRICULE,
  C.RSOUNOM AS TIERS_NOM, COALESCE(NULLIF(TRIM(C.ADRESSE), ''), C.AD) AS TIERS_ADRESSE,
  TRIM(IIF(TRIM(COALESCE(C.NRC, '')) <> '', 'RC : ' || TRIM(C.NRC) || '   ', '') ||
    IIF(TRIM(COALESCE(C.MF, '')) <> '', 'MF : ' || TRIM(C.MF), '')) AS TIERS_IDS
FROM CR H
LEFT JOIN CLIENTS C ON (C.CODE = H.FOURNISSEUR)
WHERE H.CODE = :CODE
