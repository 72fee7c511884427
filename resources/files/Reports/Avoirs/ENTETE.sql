/* L'en-tête du document imprimé, son client et ses conditions de paiement */
SELECT H.CODE, H.NUMERO, H.EXERCICE, H.OPDATE, H.NATURE, H.CMP, H.INFOS, C.RSOUNOM AS TIERS_NOM, COALESCE(NULLIF(TRIM(C.ADRESSE), ''), C.AD) AS TIERS_ADRESSE,
  TRIM(IIF(TRIM(COALESCE(C.NRC, '')) <> '', 'RC : ' || TRIM(C.NRC) || '   ', '') ||
    IIF(TRIM(COALESCE(C.MF, '')) <> '', 'MF : ' || TRIM(C.MF), '')) AS TIERS_IDS
FROM RL H
LEFT JOIN CLIENTS C ON (C.CODE = H.CLIENT)
WHERE H.CODE = :CODE
