/* L'en-tête du bon d'emballage imprimé : le tiers ou le dépôt qui rend les emballages, avec son adresse, et l'autre lieu */
SELECT H.CODE, H.NUMERO, H.EXERCICE, H.OPDATE, H.DOCUMENT, H.CHAUFFEUR, H.MATRICULE, L.RSOUNOM AS LIEU,
  C.RSOUNOM AS TIERS_NOM, COALESCE(NULLIF(TRIM(C.ADRESSE), ''), C.AD) AS TIERS_ADRESSE,
  TRIM(IIF(TRIM(COALESCE(C.NRC, '')) <> '', 'RC : ' || TRIM(C.NRC) || '   ', '') ||
    IIF(TRIM(COALESCE(C.MF, '')) <> '', 'MF : ' || TRIM(C.MF), '')) AS TIERS_IDS
FROM BONEMBALLAGE H
LEFT JOIN CLIENTS C ON (C.CODE = H.ORIGINE)
LEFT JOIN CLIENTS L ON (L.CODE = H.DESTINATION)
WHERE H.CODE = :CODE
