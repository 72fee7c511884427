/* L'en-tête du bon de réintégration imprimé : la structure qui rend la marchandise et l'affectation qu'elle quitte */
SELECT H.CODE, H.NUMERO, H.EXERCICE, H.OPDATE, H.INFOS, A.LIBELLE AS AFFECTATION,
  C.RSOUNOM AS TIERS_NOM, COALESCE(NULLIF(TRIM(C.ADRESSE), ''), C.AD) AS TIERS_ADRESSE,
  TRIM(IIF(TRIM(COALESCE(C.NRC, '')) <> '', 'RC : ' || TRIM(C.NRC) || '   ', '') ||
    IIF(TRIM(COALESCE(C.MF, '')) <> '', 'MF : ' || TRIM(C.MF), '')) AS TIERS_IDS
FROM REINTEGRATION H
LEFT JOIN CLIENTS C ON (C.CODE = H.CLIENT)
LEFT JOIN DESTINATION A ON (A.CODE = H.DESTINATION)
WHERE H.CODE = :CODE
